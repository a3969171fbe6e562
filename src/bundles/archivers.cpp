#include "bundles/archivers.h"

#include <algorithm>

#include "core/text.h"
#include "platform/file_handle.h"
#include "platform/files.h"

namespace talmir::bundles {

std::vector<ArchiverDef> archivers = {
    {0, 0x04034B50, 4, "unzip -o -j -qq %s", "zip -j -q %s %s", "zip"},
    {0, 0x1A, 1, "arc xo %s", "arc a %s %s", "arc"},
    {2, 0x686C2D, 3, "lhasa xfiq %s", "jlha a %s %s", "lha"},
    {0, 0xEA60, 2, "arj e -y %s", "arj a -e -y %s %s", "arj"},
    {0, 0x21726152, 4, "unar -f -D -q %s", "rar a -ep -idq %s %s", "rar"},
};

ArchiverDef* findArchiver(const std::string& name) {
  for (auto& archiver : archivers)
    if (core::equalsIgnoringCase(archiver.name, name)) return &archiver;
  return nullptr;
}

int archiveTypeOf(const std::string& path) {
  platform::FileHandle file;
  if (!platform::isRegularFile(path) || !platform::openFile(file, path, platform::OpenMode::READ)) return -1;
  for (size_t i = 0; i < archivers.size(); ++i) {
    const ArchiverDef& a = archivers[i];
    uint8_t bytes[4] = {0, 0, 0, 0};
    size_t got = 0;
    size_t length = std::min<size_t>(a.signatureLength, sizeof bytes);
    if (!platform::readAt(file, a.signatureOffset, bytes, length, got) || got != length) continue;
    uint32_t value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    if (value == a.signature) return static_cast<int>(i);
  }
  return -1;
}

void applyArchiverCommands(const std::vector<config::ArchiverCommand>& commands) {
  for (const auto& c : commands)
    if (ArchiverDef* archiver = findArchiver(c.archiver))
      (c.pack ? archiver->packCommand : archiver->unpackCommand) = c.command;
}

}  // namespace talmir::bundles
