// The JPEG writer's options.
#include "JPEGFilter.h"

#include "ExtraOptions.h"

const TImageFilterOptions& TJPEGFilter::Options() const { return ExtraOptions().JPEG; }
