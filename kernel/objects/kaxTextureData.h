#pragma once
// A bitmap that is a texture: the names it is known by, the temporary file it came from (deleted
// with the texture), how it repeats and how large one repetition is in shape units, and its
// OpenGL texture name once uploaded.
#include "StrPtr.h"
#include "kaxPrivateBitmap.h"

class kaxTextureData : public kaxPrivateBitmap {
public:
    explicit kaxTextureData(int alignment = 2, float measureX = 1.0f, float measureY = 1.0f);
    kaxTextureData(kaxPrivateBitmap const &bitmap, float measureX = 1.0f, float measureY = 1.0f);
    // Keeps the temporary-file name (whichever copy goes first deletes the file); the copy has no
    // OpenGL name and is untreated.
    kaxTextureData(kaxTextureData const &o);
    kaxTextureData &operator=(kaxTextureData const &o);
    ~kaxTextureData() override;

    // Deletes the file named by the current temporary-file name, then takes the new name.
    void SetTmpName(StrPtr const &name);
    StrPtr const &RefTmpName() const { return m_tmpName; }
    void SetTextureName(StrPtr const &name) { m_textureName = name; }
    StrPtr const &RefTextureName() const { return m_textureName; }
    void SetTextureFormat(StrPtr const &format) { m_format = format; }
    StrPtr const &RefTextureFormat() const { return m_format; }

    // Forgets the temporary file (it stays on disk), then sets the pixels; untreated on success.
    bool SetBitmap(int width, int height, int depth, unsigned char const *source) override;

    void Complete() { m_untreated = false; }
    void Reflesh() { m_untreated = true; }
    bool IsUntreated() const { return m_untreated; }
    unsigned GetListID() const { return m_listID; }

    void SetMeasureX(float x) { m_measureX = x; }
    void SetMeasureY(float y) { m_measureY = y; }
    float MeasureX() const { return m_measureX; }
    float MeasureY() const { return m_measureY; }
    void SetRepeatS(bool r) { m_repeatS = r; }
    void SetRepeatT(bool r) { m_repeatT = r; }
    bool RepeatS() const { return m_repeatS; }
    bool RepeatT() const { return m_repeatT; }
    void SetHoldingStatusOfNormalImage(bool h) { m_holdingNormal = h; }
    void SetHoldingStatusOfAlphaImage(bool h) { m_holdingAlpha = h; }
    bool IsHoldingNormalImage() const { return m_holdingNormal; }
    bool IsHoldingAlphaImage() const { return m_holdingAlpha; }

protected:
    // Set by the drawing context after uploading.
    void SetListID(unsigned id) { m_listID = id; }
    friend class kaxDraw;

private:
    StrPtr m_tmpName;
    StrPtr m_textureName;
    StrPtr m_format;
    bool m_holdingNormal = true;
    bool m_holdingAlpha = false;
    unsigned m_listID = static_cast<unsigned>(-1);
    bool m_untreated = true;
    float m_measureX;
    float m_measureY;
    bool m_repeatS = true;
    bool m_repeatT = true;
};
