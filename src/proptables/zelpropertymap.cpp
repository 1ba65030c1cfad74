#include "proptables/zelproperty.h"
