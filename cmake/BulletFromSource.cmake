# Bullet for the game: Debian's shared library, or (BRAWLBOX_BULLET_SOURCE set to the src folder of
# Debian's bullet source package, which tools/bullet-source.sh fetches) the same source compiled here
# as a static library with the game's own flags, so the optimizer sees the physics and the game as one
# program. Both give the same floats: no fast-math and no contraction into fused multiply-adds.
# Sets BULLET_INCLUDE_DIRS and BULLET_LIBRARIES.
set(BRAWLBOX_BULLET_SOURCE "" CACHE PATH "Bullet's source folder (src/) to compile in; empty: the system library")

if(NOT BRAWLBOX_BULLET_SOURCE)
  find_package(Bullet REQUIRED MODULE)
  return()
endif()

set(src ${BRAWLBOX_BULLET_SOURCE})
if(NOT EXISTS ${src}/btBulletDynamicsCommon.h)
  message(FATAL_ERROR "BRAWLBOX_BULLET_SOURCE=${src} is not Bullet's src folder")
endif()
# Only the parts the game links: rigid bodies, their collision and the sequential solver.
file(GLOB bullet_sources
  ${src}/LinearMath/*.cpp ${src}/LinearMath/TaskScheduler/*.cpp
  ${src}/BulletCollision/BroadphaseCollision/*.cpp ${src}/BulletCollision/CollisionDispatch/*.cpp
  ${src}/BulletCollision/CollisionShapes/*.cpp ${src}/BulletCollision/NarrowPhaseCollision/*.cpp
  ${src}/BulletDynamics/ConstraintSolver/*.cpp ${src}/BulletDynamics/Dynamics/*.cpp)
add_library(bb_bullet STATIC ${bullet_sources})
# Bullet's files define macros that would leak into the next file of a batch; its own warnings are
# not ours to fix.
set_target_properties(bb_bullet PROPERTIES UNITY_BUILD OFF CXX_STANDARD 11)
target_compile_options(bb_bullet PRIVATE -w -ffp-contract=off)
target_include_directories(bb_bullet SYSTEM PUBLIC ${src})
set(BULLET_INCLUDE_DIRS ${src})
set(BULLET_LIBRARIES bb_bullet)
