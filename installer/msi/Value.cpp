/*
 * A record field value of integer, text or stream kind. A stream's bytes are held through a
 * shared_ptr to const, so copies of a stream Value share one byte vector. AsText and AsInteger
 * convert between integer and text, and other kinds give "" or MSI_NULL_INTEGER.
 */
#include "installer/msi/Value.h"

#include <climits>

#include "installer/msi/Msi.h"

namespace msi {

Value Value::Stream(Bytes bytes)
{
    Value v;
    v.kind_ = Kind::Stream;
    v.data_ = std::make_shared<const Bytes>(std::move(bytes));
    return v;
}

const Bytes& Value::Data() const
{
    // The static empty vector lets Data return a reference even for values that hold no bytes.
    static const Bytes kEmpty;
    return data_ ? *data_ : kEmpty;
}

std::string Value::AsText() const
{
    switch (kind_) {
    case Kind::Integer: return std::to_string(number_);
    case Kind::Text: return text_;
    default: return "";
    }
}

// Text must be an optional sign followed only by digits: "+12" gives 12 and "-5" gives -5, while
// "", "-", "12a" or any magnitude above INT_MAX give MSI_NULL_INTEGER.
int Value::AsInteger() const
{
    if (kind_ == Kind::Integer)
        return number_;
    if (kind_ != Kind::Text || text_.empty())
        return MSI_NULL_INTEGER;
    size_t i = 0;
    bool negative = text_[0] == '-';
    if (negative || text_[0] == '+')
        i = 1;
    if (i == text_.size())
        return MSI_NULL_INTEGER;
    long long n = 0;
    for (; i < text_.size(); ++i) {
        char c = text_[i];
        if (c < '0' || c > '9')
            return MSI_NULL_INTEGER;
        n = n * 10 + (c - '0');
        // Checking inside the loop stops n from growing past long long on long digit strings.
        if (n > INT_MAX)
            return MSI_NULL_INTEGER;
    }
    return static_cast<int>(negative ? -n : n);
}

} // namespace msi
