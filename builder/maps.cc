#include "texglean.h"

void obtain_maps() {}
