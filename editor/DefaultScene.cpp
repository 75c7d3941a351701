/*
 * Looks up the install folder in the registry, derives the scene file's path from it, and loads
 * that file or builds a substitute scene in memory. A failed lookup gives an empty path.
 */
#include "DefaultScene.h"

#include <cstring>

#include "kaxCoreKernel.h"
#include "kaxShapeUtil.h"
#include "kaxSimpleBox.h"
#include "kaxSimpleSceneBox.h"
#include "windows.h"

bool ReadInstallFolder(char const *keyName, std::string &folder, bool *keyMissing)
{
    HKEY key = nullptr;
    // The flag is only ever set to true, so the caller must clear it first.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        if (keyMissing)
            *keyMissing = true;
        return false;
    }
    // One zero byte beyond the 256 offered to the query, since registry strings may be stored
    // unterminated; a longer value fails the query.
    char value[257] = {};
    DWORD size = 256;
    DWORD type = 0;
    bool const found =
        RegQueryValueExA(key, "INSTALLDIR", nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) == ERROR_SUCCESS &&
        type == REG_SZ;
    RegCloseKey(key);
    if (found)
        folder.assign(value, strnlen(value, 256));
    return found;
}

std::string DefaultScenePath()
{
    std::string folder;
    if (!ReadInstallFolder("Software\\Velmora\\Lulospin1.0", folder))
        return std::string();
    return folder + "\\Lulospin";
}

kaxSimpleSceneBox *MakeDefaultScene(kaxCoreKernel *kernel, std::string const &path)
{
    if (!kernel)
        return nullptr;
    if (kaxSimpleBox *loaded = kernel->Load(path.c_str(), nullptr, nullptr)) {
        if (auto *scene = dynamic_cast<kaxSimpleSceneBox *>(loaded))
            return scene;
        // A loaded root of another class is destroyed before the substitute is built.
        loaded->Destroy();
    }
    kaxSimpleBox *made = kernel->CreateBoxInstance(StrPtr("StdPerspectiveSceneBox"));
    auto *scene = dynamic_cast<kaxSimpleSceneBox *>(made);
    if (!scene) {
        if (made)
            made->Destroy();
        return nullptr;
    }
    // No plug-in bears this name: the kernel makes a plain box.
    if (kaxSimpleBox *cube = kernel->CreateBoxInstance(StrPtr("kaxSimpleBox"))) {
        cube->SetShape(CreateCube());
        cube->Compose(scene);
    }
    // Still returned, without a cube, when the plain box could not be made.
    return scene;
}
