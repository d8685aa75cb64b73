#pragma once
// RenderTestScene: a small street built from the render components, for screenshot tests and as a
// sample of how a scene is dressed (camera, light, static street, props, fighters, shadows, dust).

namespace kb {

class World;

/// Builds the scene "RenderTest" into `world` (objects in the current scene). The red crate is the
/// object named "RedCrate"; the camera is tagged "MainCamera".
void buildRenderTestScene(World& world);

}  // namespace kb
