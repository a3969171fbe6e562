// What a TALMIR process that is gone left behind, finished or undone by the
// next run: changes broken off (their intent records), files it was building,
// and its busy flags. Every scan of the outbound runs it for the work
// directory of each zone directory, and a hold that meets a stale flag of
// ours runs it for that flag's directory; the mailer's flags are never
// touched.
#pragma once

#include <string>

namespace talmir::outbound {

// Recovers what processes that are gone left in `workDir` (closing "/").
// True when anything was changed. Work files of running processes (this one
// included) are left alone.
bool recoverWorkDir(const std::string& workDir);

// A transient ".!lo" or ".!ut" that an older version left when it was
// interrupted in a flavour change (no mailer sends these names): joined into
// the node's hold flow file or hold packet, so that nothing is lost and
// nothing is sent before the sysop decides. True when it was taken care of.
bool recoverTransientName(const std::string& dir, const std::string& name);

// True for the names of those transients.
bool isTransientName(const std::string& name);

}  // namespace talmir::outbound
