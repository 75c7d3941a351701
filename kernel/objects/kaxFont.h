#pragma once
// The font of box texts: face name, size in points, italic and bold. The "FONT" element of the
// scene text with one child element per field. Through the object interface any two fonts compare
// equal; the value comparison is the non-virtual operator== below.
#include "kaxObject.h"

class kaxFont : public kaxObject {
    KAX_DECLARE_TYPE(kaxFont)
public:
    kaxFont();
    kaxFont(StrPtr const &name, float size, bool italic, bool bold);
    kaxFont(kaxFont const &o);
    ~kaxFont() override;
    void operator=(kaxFont const &o);
    bool operator==(kaxFont const &o) const;
    bool operator!=(kaxFont const &o) const { return !operator==(o); }
    using kaxObject::operator==;
    using kaxObject::operator!=;

    StrPtr GetSlotCaption() const override;

    void Set(StrPtr const &name, float size, bool italic, bool bold);
    void SetFontName(StrPtr const &name) { m_name = name; }
    void SetFontSize(float size) { m_size = size; }
    void SetItalic(bool italic) { m_italic = italic; }
    void SetBold(bool bold) { m_bold = bold; }
    StrPtr GetFontName() const { return m_name; }
    float GetFontSize() const { return m_size; }
    bool GetItalic() const { return m_italic; }
    bool GetBold() const { return m_bold; }
    // The kernel's default font: string-table face "MS PGothic", 12 points, plain.
    void Initialize();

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
    StrPtr m_name;
    float m_size;
    bool m_italic;
    bool m_bold;
};
