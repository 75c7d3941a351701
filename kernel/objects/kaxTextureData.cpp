/*
 * Ties a texture's pixels to the temporary file behind them, on copying, assignment, replacement
 * and destruction. An empty temporary name means there is no file to delete, and new pixels mark
 * the texture untreated.
 */
#include "kaxTextureData.h"

#include "windows.h"

namespace {
void DeleteNamedFile(StrPtr const &name)
{
    if (name.StrLen() > 0)
        DeleteFileA(name.data());
}
} // namespace

kaxTextureData::kaxTextureData(int alignment, float measureX, float measureY)
    : kaxPrivateBitmap(alignment), m_tmpName(128u), m_textureName(128u), m_format(128u), m_measureX(measureX),
      m_measureY(measureY)
{
}

kaxTextureData::kaxTextureData(kaxPrivateBitmap const &bitmap, float measureX, float measureY)
    : kaxPrivateBitmap(bitmap), m_tmpName(128u), m_textureName(128u), m_format(128u), m_measureX(measureX),
      m_measureY(measureY)
{
}

// The OpenGL name and the untreated flag are left out of this list, so they start from their
// defaults, -1 and true.
kaxTextureData::kaxTextureData(kaxTextureData const &o)
    : kaxPrivateBitmap(o), m_tmpName(o.m_tmpName), m_textureName(o.m_textureName), m_format(o.m_format),
      m_holdingNormal(o.m_holdingNormal), m_holdingAlpha(o.m_holdingAlpha), m_measureX(o.m_measureX),
      m_measureY(o.m_measureY), m_repeatS(o.m_repeatS), m_repeatT(o.m_repeatT)
{
}

kaxTextureData &kaxTextureData::operator=(kaxTextureData const &o)
{
    // Without this test, assigning a texture to itself would reset its OpenGL name to -1.
    if (&o == this)
        return *this;
    kaxPrivateBitmap::operator=(o);
    m_tmpName = o.m_tmpName;
    m_textureName = o.m_textureName;
    m_format = o.m_format;
    m_holdingNormal = o.m_holdingNormal;
    m_holdingAlpha = o.m_holdingAlpha;
    m_listID = static_cast<unsigned>(-1);
    m_untreated = true;
    m_measureX = o.m_measureX;
    m_measureY = o.m_measureY;
    m_repeatS = o.m_repeatS;
    m_repeatT = o.m_repeatT;
    return *this;
}

kaxTextureData::~kaxTextureData()
{
    DeleteNamedFile(m_tmpName);
}

void kaxTextureData::SetTmpName(StrPtr const &name)
{
    DeleteNamedFile(m_tmpName);
    m_tmpName = name;
}

bool kaxTextureData::SetBitmap(int width, int height, int depth, unsigned char const *source)
{
    // Done before the base call, so the file is forgotten even when the new pixels are refused.
    if (m_tmpName.StrLen() > 0)
        m_tmpName = "";
    if (!kaxPrivateBitmap::SetBitmap(width, height, depth, source))
        return false;
    m_untreated = true;
    return true;
}
