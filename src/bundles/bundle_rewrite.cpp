#include "bundles/bundle_rewrite.h"

#include "bundles/archivers.h"
#include "bundles/bundle_archive.h"
#include "bundles/work_directory.h"

namespace talmir::bundles {

namespace {

std::string repackProblem(int result) {
  switch (result) {
    case REPACK_DONE:
      return "";
    case REPACK_FAILED:
      return "the archiver failed";
    case REPACK_NOTHING_MADE:
      return "the archiver made no bundle";
    case REPACK_CHANGED:
      return "it was changed meanwhile";
    default:
      return "the new bundle could not take its place";
  }
}

std::string rewriteIn(const std::string& bundlePath, int archiver, WorkDirectory& work,
                      const std::function<bool(const std::string&)>& rewrite) {
  if (int status = unpackBundle(bundlePath, archiver, work); status != 0)
    return "the unarchiver failed (" + std::to_string(status) + ")";
  WorkListing listing = listWorkDirectory(work);
  // Only packets are packed again: anything else would be lost.
  if (listing.others > 0) return "it holds files that are no packets";
  if (listing.packets.empty()) return "it holds no packet";
  for (const auto& packet : listing.packets)
    if (!rewrite(work.path + packet.name)) return "its packet " + packet.name + " cannot be changed";
  return repackProblem(repackBundle(bundlePath, archiver, work, listing.packets.size()));
}

}  // namespace

bool isReadableBundle(const std::string& bundlePath) { return archiveTypeOf(bundlePath) >= 0; }

std::string rewriteBundlePackets(const std::string& bundlePath,
                                 const std::function<bool(const std::string& packetPath)>& rewrite) {
  int archiver = archiveTypeOf(bundlePath);
  if (archiver < 0) return "its archive kind is not known";
  WorkDirectory work;
  int opened = openWorkDirectory("", work);
  if (opened != WORK_OK)
    return opened == WORK_IN_USE ? "the work directory is in use by another TALMIR"
                                 : "the work directory " + work.path + " cannot be used";
  std::string problem = rewriteIn(bundlePath, archiver, work, rewrite);
  emptyWorkDirectory(work);
  return problem;
}

}  // namespace talmir::bundles
