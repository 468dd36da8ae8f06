#pragma once
#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/identity.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>

// An item with an integer range [GetLow, GetHigh).
template <typename V>
class IRange {
public:
    virtual V GetLow() const = 0;
    virtual V GetHigh() const = 0;
    virtual ~IRange() = default;
};

// Shared items with an integer range, each held once, searched by a coordinate. Iteration runs
// in the order of the lower bounds; items with equal bounds keep their insertion order. An
// item's bounds must not change while it is held.
template <typename T>
class CRangeContainer {
    using Item = std::shared_ptr<T>;
    struct LowOf {
        using result_type = int;
        int operator()(const Item& item) const { return item->GetLow(); }
    };
    struct HighOf {
        using result_type = int;
        int operator()(const Item& item) const { return item->GetHigh(); }
    };
    using Set = boost::multi_index_container<
        Item,
        boost::multi_index::indexed_by<
            boost::multi_index::hashed_unique<boost::multi_index::identity<Item>, std::hash<Item>>,
            boost::multi_index::ordered_non_unique<HighOf>, boost::multi_index::ordered_non_unique<LowOf>>>;
    using ByHigh = typename Set::template nth_index<1>::type;
    using ByLow = typename Set::template nth_index<2>::type;

public:
    using iterator = typename ByLow::const_iterator;

    virtual ~CRangeContainer() = default;

    // Adds the item unless it is already held; the iterator designates the item held.
    iterator Insert(const Item& item) {
        auto inserted = m_items.insert(item);
        return m_items.template project<2>(inserted.first);
    }

    std::size_t Count() const { return m_items.size(); }
    iterator begin() const { return low().begin(); }
    iterator end() const { return low().end(); }

    // The item containing x, else the first item after x, else end.
    iterator FindAtOrAfter(int x) const {
        const iterator after = low().upper_bound(x);
        if (after != low().begin()) {
            const iterator before = std::prev(after);
            if (x < (*before)->GetHigh()) return before;
        }
        return after;
    }

    // The item containing x, else the nearest item before x, else end.
    iterator FindAtOrBefore(int x) const {
        const auto v = high().upper_bound(x);
        if (v != high().end()) {
            iterator current = m_items.template project<2>(v);
            if ((*v)->GetLow() <= x) return current;
            if (current != low().begin()) {
                while (x < (*current)->GetHigh()) {
                    --current;
                    if ((*current)->GetLow() <= x) return current;
                    if (current == low().begin()) break;
                }
            }
        }
        if (v != high().begin()) return m_items.template project<2>(std::prev(v));
        return low().end();
    }

private:
    const ByLow& low() const { return m_items.template get<2>(); }
    const ByHigh& high() const { return m_items.template get<1>(); }

    Set m_items;
};
