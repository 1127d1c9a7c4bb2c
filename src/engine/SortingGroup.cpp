// SortingGroup carries only its order; the WorldRenderer and Collider2D read it while walking the tree.
#include "engine/SortingGroup.h"
