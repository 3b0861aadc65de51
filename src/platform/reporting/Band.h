#pragma once

#include "platform/reporting/Element.h"
#include "platform/reporting/PrintContext.h"

#include <functional>
#include <memory>
#include <vector>

namespace korva::reporting {

// A horizontal strip of a layout. It is `height` millimetres high and grows when a
// stretching memo needs more room.
class Band {
public:
    enum class Kind { PageHeader, Detail, GroupHeader, GroupFooter, Summary, PageFooter };

    explicit Band(Kind kind) : m_kind(kind) {}
    Band(const Band &) = delete;
    Band &operator=(const Band &) = delete;

    Kind kind() const { return m_kind; }
    double height = 0;
    bool visible = true;
    // Runs before the band prints; it may change the band's and its elements' settings.
    std::function<void(Band &, const PrintContext &)> beforePrint;

    template <class T, class... Args>
    T &add(Args &&...args)
    {
        auto element = std::make_unique<T>(std::forward<Args>(args)...);
        T &ref = *element;
        m_elements.push_back(std::move(element));
        return ref;
    }
    const std::vector<std::unique_ptr<Element>> &elements() const { return m_elements; }
    // A band without elements prints nothing and takes no room.
    bool isEmpty() const { return m_elements.empty(); }

private:
    Kind m_kind;
    std::vector<std::unique_ptr<Element>> m_elements;
};

} // namespace korva::reporting
