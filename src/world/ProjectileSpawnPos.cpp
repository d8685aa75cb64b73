/*
 * Registers a marker component whose type description is left empty.
 */
#include "world/ProjectileSpawnPos.h"

#include "platform/core/Reflect.h"

KB_DEFINE_COMPONENT(ProjectileSpawnPos, "ProjectileSpawnPos")

void ProjectileSpawnPos::describe(kb::TypeBuilder<ProjectileSpawnPos>&) {}
