#include "game/gameplay/TNT.h"

namespace zarnock {

ZK_COMPONENT(TNT, "TNT");

}  // namespace zarnock
