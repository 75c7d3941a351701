#pragma once
// The surface material: base colour (alpha is the opacity), specular and emission colours,
// shininess, the id of a texture in the kernel's texture manager and further texture information.
// While it holds a texture id it keeps one lock on that texture. The "MATERIAL" element of the
// scene text (the texture id is not written).
#include "kadColor.h"
#include "kaxDictionary.h"
#include "kaxObject.h"

class kaxMaterial : public kaxObject {
    KAX_DECLARE_TYPE(kaxMaterial)
public:
    // The shininess is clamped to 0..128 (not a number gives 0).
    kaxMaterial(kadColor const &color = kadColor(0, 0, 0, 1), kadColor const &specular = kadColor(0, 0, 0, 1),
                kadColor const &emission = kadColor(0, 0, 0, 1), float shininess = 0.0f,
                unsigned textureID = static_cast<unsigned>(-1));
    kaxMaterial(kaxMaterial const &o);
    ~kaxMaterial() override;
    kaxMaterial &operator=(kaxMaterial const &o);

    StrPtr GetSlotCaption() const override;
    bool operator==(kaxObject const &o) const override;
    bool operator!=(kaxObject const &o) const override;
    using kaxObject::operator<;
    using kaxObject::operator>;
    using kaxObject::operator<=;
    using kaxObject::operator>=;

    kaxMaterial &SetColor(kadColor const &c);
    kaxMaterial &SetSpecular(kadColor const &c);
    kaxMaterial &SetEmission(kadColor const &c);
    // False, with nothing changed, outside 0..128.
    bool SetShininess(float s);
    kaxMaterial &SetTextureID(unsigned id);
    kadColor const &GetColor() const { return m_color; }
    kadColor const &GetSpecular() const { return m_specular; }
    kadColor const &GetEmission() const { return m_emission; }
    float GetShininess() const { return m_shininess; }
    unsigned GetTextureID() const { return m_textureID; }
    kadDictionary &TexInfo() { return m_texInfo.data(); }
    kadDictionary const &TexInfo() const { return m_texInfo.data(); }
    bool IsOpaque() const { return m_color.GetA() == 1.0f; }

protected:
    StrPtr onPrint() override;
    bool ReadStart(kaxSerializer &s) override;
    bool ReadInternal(kaxSerializer &s) override;
    bool ReadEnd(kaxSerializer &s) override;
    bool WriteStart(kaxSerializer &s) const override;
    bool WriteInternal(kaxSerializer &s) const override;
    bool WriteEnd(kaxSerializer &s) const override;
    int onCvtTagToID(StrPtr const &tag) const override;
    StrPtr const &onCvtIDToTag(int id) const override;

private:
    kadColor m_color;
    kadColor m_specular;
    float m_shininess;
    kadColor m_emission;
    unsigned m_textureID;
    kaxDictionary m_texInfo;
};
