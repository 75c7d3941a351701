/*
 * Holds the colours, shininess, texture id and texture dictionary of a surface, and moves them to
 * and from scene text. Construction, copying, assignment, SetTextureID and destruction move
 * texture locks together with m_textureID, so code that changes the id must do the same. Reading
 * is driven by child tags: onCvtTagToID turns a name into an id, and ReadInternal uses that id to
 * choose the member to fill. Writing emits the children in a fixed order and uses the same ids
 * through onCvtIDToTag.
 */
#include "kaxMaterial.h"

#include <cmath>
#include <cstdio>

#include "kadValueIO.h"
#include "kadValueText.h"
#include "kaxKernelLink.h"
#include "kaxKeywords.h"
#include "kaxSerializer.h"
#include "kaxStringTable.h"
#include "kaxTextureManager.h"

namespace {
// The order must match the ids below, because a name's index is its id minus 301: SHININESS at
// index 2 is 303.
StrPtr const kChildNames[] = {StrPtr("DIFFUSE"), StrPtr("SPECULAR"), StrPtr("SHININESS"), StrPtr("EMISSION"),
                              StrPtr("TEXINFO")};
constexpr int kDiffuse = 301, kSpecular = 302, kShininess = 303, kEmission = 304, kTexInfo = 305;
unsigned const kNoTexture = static_cast<unsigned>(-1);

// Locks go to the global kernel's texture manager; without a kernel there is nothing to lock.
// No texture (-1) is known to no manager, so it is never locked.
void LockTexture(unsigned id)
{
    if (id == kNoTexture)
        return;
    if (kaxTextureManager *tm = kaxKernelTextureManager(kaxGlobalKernel()))
        tm->Lock(id);
}

void UnlockTexture(unsigned id)
{
    if (id == kNoTexture)
        return;
    if (kaxTextureManager *tm = kaxKernelTextureManager(kaxGlobalKernel()))
        tm->Unlock(id);
}

float ClampShininess(float s)
{
    // Not a number needs its own test: it fails both range comparisons and would otherwise be
    // returned unchanged.
    if (std::isnan(s) || s < 0.0f)
        return 0.0f;
    return s > 128.0f ? 128.0f : s;
}
} // namespace

KAX_DEFINE_TYPE(kaxMaterial, kaxObject, "kaxMaterial")

kaxMaterial::kaxMaterial(kadColor const &color, kadColor const &specular, kadColor const &emission, float shininess,
                         unsigned textureID)
    : m_shininess(ClampShininess(shininess)), m_textureID(textureID)
{
    m_color = color;
    m_specular = specular;
    m_emission = emission;
    LockTexture(m_textureID);
}

kaxMaterial::kaxMaterial(kaxMaterial const &o)
    : kaxObject(o), m_shininess(o.m_shininess), m_textureID(o.m_textureID), m_texInfo(o.m_texInfo)
{
    m_color = o.m_color;
    m_specular = o.m_specular;
    m_emission = o.m_emission;
    // The copy takes a lock of its own, because its destructor will release one independently of
    // the source.
    LockTexture(m_textureID);
}

kaxMaterial::~kaxMaterial()
{
    UnlockTexture(m_textureID);
}

kaxMaterial &kaxMaterial::operator=(kaxMaterial const &o)
{
    m_color = o.m_color;
    m_specular = o.m_specular;
    m_shininess = o.m_shininess;
    m_emission = o.m_emission;
    // With equal ids the lock already held stays valid, which also covers self-assignment.
    // Otherwise the new texture is locked before the old one is released.
    if (m_textureID != o.m_textureID) {
        LockTexture(o.m_textureID);
        UnlockTexture(m_textureID);
    }
    m_textureID = o.m_textureID;
    // Spares the dictionary an assignment from itself.
    if (&o != this)
        m_texInfo = o.m_texInfo;
    return *this;
}

StrPtr kaxMaterial::GetSlotCaption() const
{
    return LoadResString(10);
}

bool kaxMaterial::operator==(kaxObject const &o) const
{
    if (!kaxObject::operator==(o))
        return false;
    kaxMaterial const &m = static_cast<kaxMaterial const &>(o);
    // Floats are compared exactly, with no tolerance. The casts select the kadTuple4 comparison
    // for the colours.
    return m_shininess == m.m_shininess && m_textureID == m.m_textureID &&
           static_cast<kadTuple4 const &>(m_color) == m.m_color && static_cast<kadTuple4 const &>(m_emission) == m.m_emission &&
           static_cast<kadTuple4 const &>(m_specular) == m.m_specular && m_texInfo.data() == m.m_texInfo.data();
}

bool kaxMaterial::operator!=(kaxObject const &o) const
{
    return !operator==(o);
}

kaxMaterial &kaxMaterial::SetColor(kadColor const &c)
{
    m_color = c;
    return *this;
}

kaxMaterial &kaxMaterial::SetSpecular(kadColor const &c)
{
    m_specular = c;
    return *this;
}

kaxMaterial &kaxMaterial::SetEmission(kadColor const &c)
{
    m_emission = c;
    return *this;
}

bool kaxMaterial::SetShininess(float s)
{
    // Written as a negated range so that not a number is refused as well. Unlike the constructor,
    // this rejects a bad value instead of clamping it.
    if (!(s >= 0.0f && s <= 128.0f))
        return false;
    m_shininess = s;
    return true;
}

kaxMaterial &kaxMaterial::SetTextureID(unsigned id)
{
    // Setting the current id again leaves the lock untouched. Passing -1 only releases the old
    // texture.
    if (id != m_textureID) {
        UnlockTexture(m_textureID);
        LockTexture(id);
    }
    m_textureID = id;
    return *this;
}

StrPtr kaxMaterial::onPrint()
{
    StrPtr out("Color : ");
    PrintTuple4(out, m_color);
    out += "\nSpecular : ";
    PrintTuple4(out, m_specular);
    out += "\nShininess : ";
    char buf[32];
    double whole = std::trunc(static_cast<double>(m_shininess));
    // Not a number fails both comparisons and prints as 0 too. An ordinary 12.9 has already been
    // cut to 12.
    if (!(whole > -2147483648.0 && whole < 2147483648.0))
        whole = 0; // the file may hold any value; "%d" of a float beyond int has no meaning
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(whole));
    out += buf;
    out += "\n";
    return out;
}

bool kaxMaterial::ReadStart(kaxSerializer &)
{
    // The tag is not examined.
    return true;
}

bool kaxMaterial::ReadInternal(kaxSerializer &s)
{
    // The simple children leave the switch and share the SkipSection call below; TEXINFO moves
    // past its own closing tag and returns directly.
    switch (s.GetCurrentID()) {
    case kDiffuse: ReadColor(s, m_color); break;
    case kSpecular: ReadColor(s, m_specular); break;
    case kEmission: ReadColor(s, m_emission); break;
    case kShininess: s.Read(m_shininess); break;
    case kTexInfo: {
        // The DICT element inside TEXINFO replaces the entries; reading goes on after TEXINFO.
        s.ReadTag();
        // An empty TEXINFO has its closing tag here already, so the dictionary is left alone and
        // the check below still passes.
        if (s.GetCurrentID() == KAX_ID_DICT) {
            s.SetCurrentInstance(&m_texInfo);
            m_texInfo.Read(s);
        }
        // The material converts the tag itself, since TEXINFO is one of its own names. Anything
        // but the closing tag, -305, fails the read.
        if (CvtTagToID(s.GetCurrentTag()) != -kTexInfo)
            return false;
        s.ReadTag();
        return true;
    }
    default: return kaxObject::ReadInternal(s);
    }
    s.SkipSection();
    return true;
}

bool kaxMaterial::ReadEnd(kaxSerializer &s)
{
    return s.GetCurrentID() == -KAX_ID_MATERIAL;
}

bool kaxMaterial::WriteStart(kaxSerializer &s) const
{
    return s.WriteStartTag(KAX_ID_MATERIAL, *this);
}

bool kaxMaterial::WriteInternal(kaxSerializer &s) const
{
    // The chain stops at the first failed write, so later children are not attempted.
    if (!(s.WriteStartTag(kDiffuse, *this) && WriteColor(s, m_color) && s.WriteEndTag(kDiffuse, *this) &&
          s.WriteStartTag(kSpecular, *this) && WriteColor(s, m_specular) && s.WriteEndTag(kSpecular, *this) &&
          s.WriteStartTag(kShininess, *this) && s.Write(m_shininess, kaxSerializer::DEC) &&
          s.WriteEndTag(kShininess, *this) && s.WriteStartTag(kEmission, *this) && WriteColor(s, m_emission) &&
          s.WriteEndTag(kEmission, *this)))
        return false;
    // An empty dictionary produces no TEXINFO element at all.
    if (m_texInfo.data().GetLength() == 0)
        return true;
    return s.WriteStartTag(kTexInfo, *this) && s.Write(&m_texInfo) && s.WriteEndTag(kTexInfo, *this);
}

bool kaxMaterial::WriteEnd(kaxSerializer &s) const
{
    return s.WriteEndTag(KAX_ID_MATERIAL, *this);
}

int kaxMaterial::onCvtTagToID(StrPtr const &tag) const
{
    int id = kaxObject::onCvtTagToID(tag);
    // The base class's names come first; only its answer 1 lets the search go on to the material's
    // own names. SPECULAR is then found at index 1 and gives 302.
    if (id != 1)
        return id;
    for (int i = 0; i < 5; ++i)
        if (kaxStrICmp(kChildNames[i].data(), tag.data()) == 0)
            return kDiffuse + i;
    return id;
}

StrPtr const &kaxMaterial::onCvtIDToTag(int id) const
{
    StrPtr const &name = kaxObject::onCvtIDToTag(id);
    // Used only when the base has no name for the id. The array is static, so the returned
    // reference stays valid after the call.
    if (name.StrLen() == 0 && id >= kDiffuse && id <= kTexInfo)
        return kChildNames[id - kDiffuse];
    return name;
}
