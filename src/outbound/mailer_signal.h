// Telling the mailer that the outbound changed.
#pragma once

namespace talmir::outbound {

// Sends SIGHUP to the process the configured mailer pid file names, so that
// the mailer (binkd) rescans its outbound now instead of at its next scan. A
// pid file that is missing, holds no id, or names a process that no longer
// runs (or started after the file was written: its id was given to another
// program) is logged once, until a signal gets through again; nothing else
// happens then. True when the signal was sent.
bool signalMailer();

// After a change of the outbound: touches the rescan flag and signals the mailer.
void announceOutboundChange();

}  // namespace talmir::outbound
