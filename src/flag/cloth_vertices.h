#pragma once
// The per-frame transfer of the cloth's nodes onto the flag's grid: base
// vertices take their node's place and normal, interpolated vertices follow
// their two neighbours, and every draw copy of a vertex gets the result
// with its light-map coordinates.

#include "flag/cloth_mesh.h"
#include "flag/cloth_simulation.h"
#include "flag/texture_tiles.h"
#include "platform/status.h"

namespace wavenel {

// Node spacings become world units: x and z by width / (n - 4), y by
// height / 15, then the mesh's origin is added. The results go to the
// vertices' draw copies (to the master vertices only where there are no
// tiles). With meshNormals the normals come from the grid's own triangles
// instead of the nodes. Does nothing on an empty grid. Returns S_OK.
Status updateClothVertices(ClothMesh& mesh, TileSet& tiles, const ClothSimulation& cloth, bool meshNormals);

}  // namespace wavenel
