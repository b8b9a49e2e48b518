// C3D models read back into plain mesh data through the saver's own reader, so that the
// generators and the content tests see a model exactly as the saver does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "c3d.h"

namespace media {

// Reads a model. Each mesh comes back as the saver builds its vertex buffer: one position,
// normal and coordinate record per face corner (face i uses records 3i..3i+2), car normals
// smoothed as the saver smooths them, meshes in file order. A mesh whose material index selects
// the saver's default material points to one more material at the end of the list, made from
// that default. False with a reason for a file the saver refuses.
bool ReadC3d(C3dKind kind, const std::vector<std::uint8_t>& bytes, C3dModelData& model, std::string& error);

}  // namespace media
