// The bundle viewer: unpack a mail bundle, list its packets, open them in the
// packet viewer, delete marked ones, and repack what is left.
#pragma once

#include <string>

#include "ftn/address.h"

namespace talmir::bundles {

constexpr const char* BUNDLE_LIST_STATUS_TEXT = "Select packet, ENTER=view, ESC=cancel";
constexpr const char* DELETE_PACKETS_QUESTION =
    "You have marked some packets for deletion.|Do you really want to delete them ?";
constexpr const char* REARCHIVE_QUESTION = "Changes detected, re-archive this mail bundle ?";

// The whole cycle for the bundle at `path`. The caller holds the node's busy
// flag when the bundle belongs to a node in the outbound, and names the node
// so that what the repacked bundle lost (packets, messages, or the whole
// bundle) is logged with it.
void viewBundle(const std::string& path, const ftn::FtnAddress* node = nullptr);

}  // namespace talmir::bundles
