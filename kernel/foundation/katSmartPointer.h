// A small handle sharing one counted holder of a heap array, so the kernel can hand a freshly
// built array out by value. The array is deleted (through its virtual destructor) with the last
// handle; a katArray of pointers frees only its buffer, never the objects pointed to.
#pragma once

template <class T>
class katSmartPointer {
public:
    struct SharedData {
        T *target;
        int count;
        // Kept out of line: inlined into several handles of one holder, the compiler cannot see
        // that only the last release frees it and warns about a use after free.
        [[gnu::noinline]] void Release()
        {
            if (count-- == 1) {
                delete target;
                delete this;
            }
        }
    };

    katSmartPointer(T *target = nullptr) : m_data(new SharedData{target, 1}) {}
    katSmartPointer(katSmartPointer const &other) : m_data(other.m_data) { ++m_data->count; }
    ~katSmartPointer()
    {
        if (m_data)
            m_data->Release();
        m_data = nullptr;
    }

    katSmartPointer &operator=(katSmartPointer const &other)
    {
        if (&other == this || other.m_data == m_data)
            return *this;
        m_data->Release();
        m_data = other.m_data;
        ++m_data->count;
        return *this;
    }

    operator T *() const { return m_data->target; }
    T const &operator*() const { return *m_data->target; }
    T &operator*() { return *m_data->target; }
    T const *operator->() const { return m_data->target; }
    T *operator->() { return m_data->target; }

private:
    SharedData *m_data;
};
