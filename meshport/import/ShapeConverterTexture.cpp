// Texture records into kernel textures: the image (a file, or bytes held in the record) through
// Rasterkit, resampled to power-of-two sides, kept with a temporary copy of its bytes and registered
// in the kernel's texture manager once per conversion.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "LoadContext.h"
#include "Rasterkit.h"
#include "ShapeConverter.h"
#include "brModel.h"
#include "brPropOp.h"
#include "brWorld.h"
#include "kaxCoreKernel.h"
#include "kaxRasterImage.h"
#include "kaxTextureData.h"
#include "kaxTextureLoad.h"

namespace {

// Rasterkit's format code of each record type: files 256 to 259, bytes 0 to 3.
int FormatCode(int type) {
  switch (type) {
    case 259: return 0;
    case 257: return 1;
    case 258: return 2;
    case 256: return 3;
    case 3: return 4;
    case 1: return 5;
    case 2: return 6;
    case 0: return 7;
    default: return -1;
  }
}

// The bitmap as texture data: its pixels resampled to power-of-two sides, rows packed, red first;
// null for a depth other than 24 or 32 bits or a bitmap that cannot be read. The bitmap is freed
// either way.
kaxTextureData *BitmapToTexture(HBITMAP hbm) {
  if (!hbm) return nullptr;
  kaxRasterImage image;
  DIBSECTION ds;
  std::memset(&ds, 0, sizeof ds);
  bool ok = GetObjectA(hbm, sizeof ds, &ds) == static_cast<int>(sizeof ds) && ds.dsBm.bmBits;
  unsigned bpp = ok ? ds.dsBmih.biBitCount : 0;
  long width = ds.dsBm.bmWidth, height = ds.dsBm.bmHeight < 0 ? -ds.dsBm.bmHeight : ds.dsBm.bmHeight;
  ok = ok && (bpp == 24 || bpp == 32) && width > 0 && height > 0 && width <= RASTERKIT_MAX_SIDE &&
       height <= RASTERKIT_MAX_SIDE;
  std::size_t rowBytes = static_cast<std::size_t>(width) * bpp / 8;
  std::size_t stride = ok ? static_cast<std::size_t>(ds.dsBm.bmWidthBytes) : 0;
  ok = ok && stride >= rowBytes;
  if (ok) {
    // The raster's rows are padded to 4 bytes.
    std::size_t row = (rowBytes + 3) / 4 * 4;
    image.width = static_cast<unsigned>(width);
    image.height = static_cast<unsigned>(height);
    image.bitsPerPixel = bpp;
    image.bits.assign(row * static_cast<std::size_t>(height), 0);
    auto const *src = static_cast<unsigned char const *>(ds.dsBm.bmBits);
    for (long y = 0; y < height; ++y) std::memcpy(image.bits.data() + y * row, src + y * stride, rowBytes);
  }
  DeleteObject(hbm);
  return ok ? kaxTextureFromRaster(image) : nullptr;
}

bool CopyBytes(char const *from, char const *to) {
  FILE *in = std::fopen(from, "rb");
  if (!in) return false;
  FILE *out = std::fopen(to, "wb");
  bool ok = out != nullptr;
  char buf[16384];
  size_t n;
  while (ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0) ok = std::fwrite(buf, 1, n, out) == n;
  ok = ok && !std::ferror(in);
  std::fclose(in);
  if (out && std::fclose(out) != 0) ok = false;
  return ok;
}

bool WriteBytes(char const *to, char const *bytes, size_t n) {
  FILE *out = std::fopen(to, "wb");
  if (!out) return false;
  bool ok = std::fwrite(bytes, 1, n, out) == n;
  return std::fclose(out) == 0 && ok;
}

// Registers the texture under the name, appending "$" while the name is taken by another texture
// (at most 64 times); -1 when it cannot be registered.
unsigned Register(kaxTextureManager &tm, std::string name, kaxTextureData *data) {
  for (int tries = 0; tries <= 64; tries++) {
    unsigned id = tm.AddTexture(StrPtr(name.c_str()), data);
    if (id != static_cast<unsigned>(-1)) return id;
    if (!tm.ExistTexture(StrPtr(name.c_str()))) break;
    name += "$";
  }
  return static_cast<unsigned>(-1);
}

}  // namespace

unsigned NextPow2(unsigned n) {
  unsigned p = 1;
  while (p < n && p < 0x80000000u) p <<= 1;
  return p;
}

bool ShapeConverter::LoadTexture(int t, int *textureId) {
  *textureId = -1;
  kaxCoreKernel *kernel = m_lc ? m_lc->RefKernel() : nullptr;
  if (!kernel) return false;
  std::string key = "T" + std::to_string(t);
  auto hit = m_texture.find(key);
  if (hit != m_texture.end()) {
    *textureId = static_cast<int>(hit->second);
    return false;
  }
  brModel *model = brCurWorld->CurMdl();
  brTexture rec = brPropOp::Cur()->GetTxtTab(model, t);
  if (rec.TxtFlag() != 0) return true;
  StrPtr library = kaxRasterkitPath();
  HMODULE module = library.StrLen() ? LoadLibraryA(library.data()) : nullptr;
  if (!module) return false;
  // Loaded for this record alone.
  struct Unload {
    HMODULE m;
    ~Unload() { FreeLibrary(m); }
  } unload{module};
  int type = rec.TxtType();
  int code = FormatCode(type);
  if (code < 0) return false;
  RasterkitFormatName format;
  format.text[0] = '\0';
  std::unique_ptr<kaxTextureData> data;
  StrPtr temp("");
  std::string name;
  if (type >= 256) {
    char const *file = rec.TxtData();
    if (!file || !*file || rec.TxtSize() <= 0) return true;
    std::string recName(file, strnlen(file, static_cast<size_t>(rec.TxtSize())));
    // A relative name is joined to the model's texture folder.
    char const *folder = brPropOp::Cur()->GetTxtURL(model);
    bool absolute = recName.find(':') != std::string::npos || recName[0] == '/' || recName[0] == '\\';
    std::string path = !absolute && folder && *folder ? std::string(folder) + "/" + recName : recName;
    auto get = reinterpret_cast<RasterkitGetHBitmapWithTypeProc>(GetProcAddress(module, "GetHBitmapWithType"));
    if (!get) return true;
    data.reset(BitmapToTexture(get(path.c_str(), code, &format)));
    if (!data) return true;
    temp = kaxNewTempFile();
    if (temp.StrLen() == 0) return false;
    // A texture whose bytes could not be kept is not registered: the faces get the white material.
    if (!CopyBytes(path.c_str(), temp.data())) {
      DeleteFileA(temp.data());
      return true;
    }
    data->SetTextureName(StrPtr(path.c_str()));
    char const *rn = rec.TxtName();
    name = rn && *rn ? rn : path;
  } else {
    auto get = reinterpret_cast<RasterkitGetHBitmapFromStreamWithTypeProc>(
        GetProcAddress(module, "GetHBitmapFromStreamWithType"));
    if (!get) return false;
    HBITMAP hbm = get(rec.TxtData(), static_cast<size_t>(rec.TxtSize()), code, &format);
    if (!hbm) return false;
    data.reset(BitmapToTexture(hbm));
    temp = kaxNewTempFile();
    if (temp.StrLen() == 0) return false;
    if (!data) {
      DeleteFileA(temp.data());
      return true;
    }
    WriteBytes(temp.data(), rec.TxtData(), static_cast<size_t>(rec.TxtSize()));
    name = "Tex";
  }
  data->SetTmpName(temp);
  data->SetRepeatS(true);
  data->SetRepeatT(true);
  format.text[sizeof format.text - 1] = '\0';
  data->SetTextureFormat(StrPtr(format.text));
  unsigned id = Register(kernel->RefTextureManager(), name, data.get());
  // A texture no name could take registers nothing; its copy goes with it.
  if (id == static_cast<unsigned>(-1)) return false;
  data.release();
  m_texture[key] = id;
  *textureId = static_cast<int>(id);
  return true;
}
