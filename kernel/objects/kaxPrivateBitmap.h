#pragma once
// A pixel buffer with its size, depth and row alignment. Rows are stored one after another in
// the order the producer gives them (bottom row first for everything drawn by OpenGL).
class kaxPrivateBitmap {
public:
    explicit kaxPrivateBitmap(int alignment = 2);
    kaxPrivateBitmap(kaxPrivateBitmap const &o);
    kaxPrivateBitmap &operator=(kaxPrivateBitmap const &o);
    virtual ~kaxPrivateBitmap();

    // Frees the old data and makes an uninitialised buffer of height x row length bytes, the row
    // length being width x depth bits rounded up to a multiple of the alignment.
    virtual void Allocate(int width, int height, int depth);
    // False for a null source; else Allocate and copy DataLength bytes laid out with this row length.
    virtual bool SetBitmap(int width, int height, int depth, unsigned char const *source);

    int X() const { return m_width; }
    int Y() const { return m_height; }
    int DataY() const { return m_height; }
    int Depth() const { return m_depth; }
    int Alignment() const { return m_alignment; }
    int DataX() const { return m_rowLength; }
    int DataLength() const { return m_dataLength; }
    unsigned char *Data() { return m_data; }
    unsigned char const *Data() const { return m_data; }
    operator unsigned char *() { return m_data; }

private:
    int m_width = 0;
    int m_height = 0;
    unsigned char *m_data = nullptr;
    int m_depth = 1;
    int m_alignment;
    int m_rowLength = 0;
    int m_dataLength = 0;
};
