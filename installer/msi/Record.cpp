/*
 * Keeps a read position for each field of a record, which lets stream data be read in parts that
 * follow on from each other.
 */
#include "installer/msi/Record.h"

#include <algorithm>
#include <cstring>

namespace msi {

void Record::Set(unsigned field, Value value)
{
    fields_.at(field) = std::move(value);
    // A new value restarts its stream at the beginning.
    readPos_.at(field) = 0;
}

size_t Record::Remaining(unsigned field) const
{
    const Bytes& data = fields_.at(field).Data();
    // Clamping the position makes the remainder 0 instead of wrapping when the position lies past
    // the data.
    return data.size() - std::min(readPos_.at(field), data.size());
}

size_t Record::Read(unsigned field, unsigned char* out, size_t size)
{
    size_t n = std::min(size, Remaining(field));
    if (n)
        std::memcpy(out, fields_[field].Data().data() + readPos_[field], n);
    // Moves the position on, so the next Read continues after these bytes.
    readPos_[field] += n;
    return n;
}

} // namespace msi
