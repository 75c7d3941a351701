# File formats of the geometric kernel: the file-format base, the VRML file class with its lock and
# the VRML 97 scene converter: MeshportFile0. Above the topology, properties, packed streams and the
# VRML 97 runtime.
kax_add_module(MeshportFile0
  SOURCES brFileBase.cpp brFileXVL.cpp sgReadXVL.cpp
  LINKS MeshportTopology MeshportProp0 MeshportPacked MeshportVrml)
list(APPEND MESHPORT_MODULES MeshportFile0)

kax_add_test(meshfile_tests
  SOURCES tests/file_base_test.cpp
  LIBS MeshportFile0)
