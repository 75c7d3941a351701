# The kernel object, class manager, events, handlers and the operation protocol, in kaxBox.
# include()d from box.cmake once the kaxBox target exists.
set(_kernel_dir ${CMAKE_CURRENT_LIST_DIR})
target_sources(kaxBox PRIVATE
  ${_kernel_dir}/kaxOPParam.cpp
  ${_kernel_dir}/kaxEvent.cpp
  ${_kernel_dir}/kaxHandler.cpp
  ${_kernel_dir}/kaxHostLink.cpp
  ${_kernel_dir}/kaxTimer.cpp
  ${_kernel_dir}/kaxWindow.cpp
  ${_kernel_dir}/kaxPickManager.cpp
  ${_kernel_dir}/kaxSelectManager.cpp
  ${_kernel_dir}/kaxPopupMenu.cpp
  ${_kernel_dir}/kaxDLL.cpp
  ${_kernel_dir}/kaxClassManager.cpp
  ${_kernel_dir}/kaxCoreKernel.cpp
  ${_kernel_dir}/kaxCoreKernelDispatch.cpp
  ${_kernel_dir}/kaxWin32CoreKernel.cpp
  ${_kernel_dir}/kaxSceneCipher.cpp)
# The kernel reaches the texture manager of the shapes layer.
target_include_directories(kaxBox PUBLIC ${CMAKE_SOURCE_DIR}/kernel/shapes)
