#include "bundles/archivers.h"

#include "core/text.h"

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

void applyArchiverCommands(const std::vector<config::ArchiverCommand>& commands) {
  for (const auto& c : commands)
    if (ArchiverDef* archiver = findArchiver(c.archiver))
      (c.pack ? archiver->packCommand : archiver->unpackCommand) = c.command;
}

}  // namespace talmir::bundles
