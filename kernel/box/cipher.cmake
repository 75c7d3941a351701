# Scene-file compressor, Blowfish and the enciphered scene files ("kax").
add_library(kaxCipher STATIC
  ${CMAKE_CURRENT_LIST_DIR}/kaxBlowfish.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kaxBlowfishTables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kaxCipher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kaxCipherFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kaxCipherOperator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kaxCipherSystemPosix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kaxCompressor.cpp)
target_include_directories(kaxCipher PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# The registry lookup needs the kernel string and the Win32 layer.
if(TARGET kaxFoundation AND TARGET platform_win32)
  target_sources(kaxCipher PRIVATE ${CMAKE_CURRENT_LIST_DIR}/kaxCipherRegistry.cpp)
  target_link_libraries(kaxCipher PUBLIC kaxFoundation platform_win32)
  set(_cipher_registry_test ${CMAKE_CURRENT_LIST_DIR}/tests/cipher_registry_test.cpp)
endif()
list(APPEND KAX_KERNEL_MODULES kaxCipher)

kax_add_test(cipher_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/cipher_blowfish_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/cipher_compressor_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/cipher_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/cipher_operator_test.cpp
    ${_cipher_registry_test}
  LIBS kaxCipher)
if(TARGET cipher_tests)
  target_compile_definitions(cipher_tests PRIVATE CIPHER_TEST_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/tests/data")
endif()

# Whole scenes through the serializer: a module of its own, so the file layer above does not wait
# for the object layer.
if(TARGET kaxObjects)
  add_library(kaxCipherScene STATIC ${CMAKE_CURRENT_LIST_DIR}/kaxCipherScene.cpp)
  target_include_directories(kaxCipherScene PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(kaxCipherScene PUBLIC kaxCipher kaxObjects)
  list(APPEND KAX_KERNEL_MODULES kaxCipherScene)
  kax_add_test(cipher_scene_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/cipher_scene_test.cpp
    LIBS kaxCipherScene)
endif()

find_package(ZLIB)
if(ZLIB_FOUND)
  kax_add_benchmark(bench_compressor SOURCES ${CMAKE_SOURCE_DIR}/bench/bench_compressor.cpp LIBS kaxCipher ZLIB::ZLIB)
endif()
kax_add_fuzzer(decompress_fuzz SOURCES ${CMAKE_SOURCE_DIR}/fuzz/decompress_fuzz.cpp LIBS kaxCipher
  CORPUS ${CMAKE_SOURCE_DIR}/fuzz/corpus/decompress_fuzz)
kax_add_fuzzer(kax_file_fuzz SOURCES ${CMAKE_SOURCE_DIR}/fuzz/kax_file_fuzz.cpp LIBS kaxCipher
  CORPUS ${CMAKE_SOURCE_DIR}/fuzz/corpus/kax_file_fuzz)
