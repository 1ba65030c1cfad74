#include "proptables/cellcipher.h"
