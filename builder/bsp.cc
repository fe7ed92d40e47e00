/*
 * Defines a harvest_all_maps without parameters that does nothing; the overload taking a WadWriter
 * harvests.
 */
#include "texglean.h"

void harvest_all_maps() {}
