# Scene-file compressor, Blowfish and the enciphered scene files ("kax"), and whole scenes through the
# serializer into and out of them.
kax_add_module(kaxCipher
  SOURCES
    kaxBlowfish.cpp
    kaxBlowfishTables.cpp
    kaxCipher.cpp
    kaxCipherFile.cpp
    kaxCipherOperator.cpp
    kaxCipherSystemPosix.cpp
    kaxCompressor.cpp
    kaxCipherRegistry.cpp
    kaxCipherScene.cpp
  LINKS kaxObjects platform_win32)
list(APPEND KAX_KERNEL_MODULES kaxCipher)

kax_add_test(cipher_tests
  SOURCES
    tests/cipher_blowfish_test.cpp
    tests/cipher_compressor_test.cpp
    tests/cipher_file_test.cpp
    tests/cipher_operator_test.cpp
    tests/cipher_registry_test.cpp
  LIBS kaxCipher
  DEFINES CIPHER_TEST_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/tests/data")
kax_add_test(cipher_scene_tests
  SOURCES tests/cipher_scene_test.cpp ${CMAKE_SOURCE_DIR}/testsupport/kaxAllocFail.cpp
  LIBS kaxCipher)

find_package(ZLIB)
if(ZLIB_FOUND)
  kax_add_benchmark(bench_compressor SOURCES ${CMAKE_SOURCE_DIR}/bench/bench_compressor.cpp LIBS kaxCipher ZLIB::ZLIB)
endif()
kax_add_fuzzer(decompress_fuzz SOURCES ${CMAKE_SOURCE_DIR}/fuzz/decompress_fuzz.cpp LIBS kaxCipher
  CORPUS ${CMAKE_SOURCE_DIR}/fuzz/corpus/decompress_fuzz)
kax_add_fuzzer(kax_file_fuzz SOURCES ${CMAKE_SOURCE_DIR}/fuzz/kax_file_fuzz.cpp LIBS kaxCipher
  CORPUS ${CMAKE_SOURCE_DIR}/fuzz/corpus/kax_file_fuzz)
