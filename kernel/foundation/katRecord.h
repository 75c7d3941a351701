// The kernel's map: unique keys with values, kept as a katArray of node pointers in strictly
// ascending key order and searched by bisection. The key type brings its own order (case-blind
// for NCStrPtr and NCRegularStrPtr, exact for StrPtr, numeric for integers and addresses). The
// record owns its nodes; a pointer value is only forgotten when its node goes.
#pragma once

#include <utility>

#include "katArray.h"
#include "katCompare.h"
#include "katPool.h"
#include "katSmartPointer.h"

template <class K, class V>
class katRecord {
public:
    struct RecordNode {
        KAT_POOLED_ALLOCATION
        RecordNode(K const &k, V const &v) : key(k), value(v) {}
        // The key made straight from what it is made of (a text for a string key), without a copy.
        template <class A>
        RecordNode(std::in_place_t, A const &k, V const &v) : key(k), value(v) {}
        K key;
        V value;
    };

    explicit katRecord(unsigned bufferSize = 8, unsigned expandSize = 16) : m_nodes(bufferSize, expandSize) {}

    katRecord(katRecord const &other) : m_nodes(other.m_nodes.GetBufferSize(), other.m_nodes.GetExpandSize())
    {
        CopyNodes(other);
    }

    virtual ~katRecord() { DeleteNodes(); }

    katRecord &operator=(katRecord const &other)
    {
        Set(other);
        return *this;
    }

    virtual bool Insert(K const &key, V const &value)
    {
        if (m_nodes.GetLength() == 0) {
            m_nodes.Append(new RecordNode(key, value));
            return true;
        }
        unsigned p = Locate(key);
        if (katEqual(m_nodes[p]->key, key))
            return false;
        Place(p, key, value);
        return true;
    }

    // Takes a node made by the caller and places it by its key; false, with the node left to the
    // caller, when the key is there already. Keys that come in ascending order are appended
    // without a search.
    bool InsertNode(RecordNode *node)
    {
        unsigned const n = m_nodes.GetLength();
        if (n == 0 || katGreater(node->key, m_nodes[n - 1]->key)) {
            m_nodes.Append(node);
            return true;
        }
        unsigned p = Locate(node->key);
        if (katEqual(m_nodes[p]->key, node->key))
            return false;
        unsigned const i = katLess(m_nodes[p]->key, node->key) ? p + 1 : p;
        if (i < n)
            m_nodes.Insert(i, node);
        else
            m_nodes.Append(node);
        return true;
    }

    virtual bool Set(K const &key, V const &value)
    {
        RecordNode *node = FindNode(key);
        if (!node)
            return false;
        node->value = value;
        return true;
    }

    virtual bool InsertOrSet(K const &key, V const &value)
    {
        if (m_nodes.GetLength() == 0) {
            m_nodes.Append(new RecordNode(key, value));
            return true;
        }
        unsigned p = Locate(key);
        if (katEqual(m_nodes[p]->key, key)) {
            m_nodes[p]->value = value;
            return false;
        }
        Place(p, key, value);
        return true;
    }

    virtual bool Joint(katRecord const &other)
    {
        if (&other == this)
            return true;
        for (unsigned k = 0; k < other.m_nodes.GetLength(); ++k)
            InsertOrSet(other.m_nodes[k]->key, other.m_nodes[k]->value);
        return true;
    }

    virtual bool Remove(K const &key)
    {
        if (m_nodes.GetLength() == 0)
            return false;
        unsigned p = Locate(key);
        if (!katEqual(m_nodes[p]->key, key))
            return false;
        RecordNode *node = m_nodes[p];
        m_nodes.RemoveAt(p);
        delete node;
        return true;
    }

    virtual void RemoveAll() { DeleteNodes(); }

    // Empties the record and copies the other's nodes in order. Copying a record onto itself
    // leaves it as it is (emptying first would lose every node).
    bool Set(katRecord const &other)
    {
        if (&other == this)
            return true;
        RemoveAll();
        CopyNodes(other);
        return true;
    }

    katSmartPointer<katArray<K>> GetKeys() const
    {
        katArray<K> *keys = new katArray<K>(m_nodes.GetLength(), 16);
        for (unsigned k = 0; k < m_nodes.GetLength(); ++k)
            keys->Append(m_nodes[k]->key);
        return katSmartPointer<katArray<K>>(keys);
    }

    // Reading in ascending key order; a bad index throws the integer 0.
    unsigned GetLength() const { return m_nodes.GetLength(); }
    katArray<RecordNode *> const &RefNodes() const { return m_nodes; }
    RecordNode *NodeAt(unsigned i) const { return m_nodes[i]; }
    K const &KeyAt(unsigned i) const { return m_nodes[i]->key; }
    V &ValueAt(unsigned i) { return m_nodes[i]->value; }
    V const &ValueAt(unsigned i) const { return m_nodes[i]->value; }

    // Lookup by key: the node, its value or its index; null (or the unsigned value of -1) when
    // the key is absent.
    RecordNode *FindNode(K const &key) const
    {
        if (m_nodes.GetLength() == 0)
            return nullptr;
        RecordNode *node = m_nodes[Locate(key)];
        return katEqual(node->key, key) ? node : nullptr;
    }
    V *Find(K const &key)
    {
        RecordNode *node = FindNode(key);
        return node ? &node->value : nullptr;
    }
    V const *Find(K const &key) const
    {
        RecordNode *node = FindNode(key);
        return node ? &node->value : nullptr;
    }
    unsigned GetIndex(K const &key) const
    {
        if (m_nodes.GetLength() == 0)
            return static_cast<unsigned>(-1);
        unsigned p = Locate(key);
        return katEqual(m_nodes[p]->key, key) ? p : static_cast<unsigned>(-1);
    }

protected:
    unsigned search_index(K const &key, unsigned lo, unsigned hi) const
    {
        unsigned m = (lo + hi) / 2;
        if (katEqual(key, m_nodes[m]->key))
            return m;
        while (m != hi) {
            if (katGreater(key, m_nodes[m]->key))
                lo = m + 1;
            else
                hi = m;
            m = (lo + hi) / 2;
            if (katEqual(key, m_nodes[m]->key))
                return m;
        }
        return m;
    }

private:
    // The index of the node with an equal key, or a neighbour of the insertion place.
    unsigned Locate(K const &key) const
    {
        unsigned n = m_nodes.GetLength();
        unsigned b = (n - 1) / 2;
        if (n == 1 || katEqual(key, m_nodes[b]->key))
            return b;
        if (katGreater(key, m_nodes[b]->key))
            return search_index(key, b + 1, n - 1);
        return search_index(key, 0, b);
    }

    void Place(unsigned p, K const &key, V const &value)
    {
        RecordNode *node = new RecordNode(key, value);
        unsigned i = katLess(m_nodes[p]->key, key) ? p + 1 : p;
        if (i < m_nodes.GetLength())
            m_nodes.Insert(i, node);
        else
            m_nodes.Append(node);
    }

    void CopyNodes(katRecord const &other)
    {
        for (unsigned k = 0; k < other.m_nodes.GetLength(); ++k)
            m_nodes.Append(new RecordNode(other.m_nodes[k]->key, other.m_nodes[k]->value));
    }

    void DeleteNodes()
    {
        for (unsigned k = 0; k < m_nodes.GetLength(); ++k)
            delete m_nodes[k];
        m_nodes.RemoveAll();
    }

    katArray<RecordNode *> m_nodes;
};
