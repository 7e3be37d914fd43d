// The library's only exports (numbered by Linkwire.def).
#include "linkwire/LinkwireImpl.h"

extern "C" CLinkwire* CreateCLinkwire() { return new CLinkwireImpl(); }

extern "C" CLinkwire* CreateCLinkwireCopy(CLinkwire* pSource) {
  return new CLinkwireImpl(*static_cast<CLinkwireImpl*>(pSource));
}
