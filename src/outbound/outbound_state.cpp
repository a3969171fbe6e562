#include "outbound/outbound_state.h"

#include "outbound/node_entry.h"

namespace talmir::outbound {

OutboundState outboundState;
std::vector<NodeEntry> nodes;

}  // namespace talmir::outbound
