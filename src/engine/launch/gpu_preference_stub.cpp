// Only Windows knows a per-program GPU preference; elsewhere there is nothing to write.
#ifndef _WIN32
#include "engine/launch/gpu_preference.h"

namespace quelt {

void write_gpu_preference(const std::string&) {}

}  // namespace quelt
#endif
