#include "outbound/outbound_state.h"

namespace talmir::outbound {

OutboundState outboundState;

}  // namespace talmir::outbound
