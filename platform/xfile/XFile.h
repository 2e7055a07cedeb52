#pragma once

// Reader of DirectX .x model files (text, binary and MSZIP-compressed). A parsed file is the
// sequence of its top-level data objects in file order; each object has its template type, its
// name (possibly empty), its member data laid out by the template, and its children in file
// order: nested data objects and references to named objects ({ Name }), resolved to their
// targets. The file format is told by the header, never by the file name.
//
// Member data are packed as the template lays them out, without padding: WORD/SWORD 2 bytes,
// DWORD/SDWORD 4, FLOAT 4 (whatever the file's float size), DOUBLE 8, CHAR/UCHAR 1, and a
// string as a 4-byte index into the object's string table. DataReader walks them.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/xfile/Templates.h"
#include "platform/xfile/UninitializedAllocator.h"

namespace xfile {

// Where a load failed (byte offset in the file, or in the inflated data of a compressed one)
// and why.
struct Error {
    static constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);  // not about the data
    std::size_t offset = 0;
    std::string message;
    std::string ToString() const;  // "offset N: message" (or the message alone)
};

struct FileHeader {
    uint16_t major = 3;
    uint16_t minor = 3;
    bool binary = false;
    bool compressed = false;
    uint32_t floatBits = 32;
};

// Reads the 16-byte "xof 0303txt 0032" header. False (with the reason) when it is not one.
bool ReadHeader(std::span<const uint8_t> bytes, FileHeader* header, Error* error);

class DataObject;

// Bounds-checked cursor over packed member data. Each read returns false, and leaves the value
// untouched, when the data end first.
class DataReader {
public:
    DataReader() = default;
    DataReader(std::span<const uint8_t> data, const std::vector<std::string>* strings)
        : data_(data), strings_(strings) {}

    bool ReadU8(uint8_t* value);
    bool ReadU16(uint16_t* value);
    bool ReadU32(uint32_t* value);
    bool ReadI32(int32_t* value);
    bool ReadFloat(float* value);
    bool ReadDouble(double* value);
    bool ReadFloats(float* values, std::size_t count);
    bool ReadU32s(uint32_t* values, std::size_t count);
    bool ReadString(std::string_view* value);
    bool Skip(std::size_t bytes);
    std::size_t Remaining() const { return data_.size() - pos_; }
    std::size_t Position() const { return pos_; }

private:
    bool Take(void* out, std::size_t bytes);

    std::span<const uint8_t> data_;
    std::size_t pos_ = 0;
    const std::vector<std::string>* strings_ = nullptr;
};

// A top-level member of an object's template: where its values start in the packed data and
// how many elements it holds (1 unless it is an array).
struct MemberSlot {
    const TemplateMember* member = nullptr;
    uint32_t offset = 0;
    uint32_t count = 0;
};

// A child of a data object, in file order: a nested data object, or a reference to a named
// object elsewhere in the file (`object` is its target, null when nothing has that name).
struct Child {
    const DataObject* object = nullptr;
    bool isReference = false;
    std::string referenceName;
    Guid referenceGuid;
};

class DataObject {
public:
    // The template's name as written in the file ("Frame", "Mesh"...).
    const std::string& TypeName() const { return typeName_; }
    // The template the data were laid out by; null for an unknown template, whose data are
    // skipped (its child objects are still read).
    const Template* GetTemplate() const { return template_; }
    // The template's GUID (zero when unknown).
    Guid TypeGuid() const { return template_ ? template_->guid : Guid{}; }
    // True when the type is `name` (exactly, or case-insensitively as some exporters spell it).
    bool IsType(std::string_view name) const;

    const std::string& Name() const { return name_; }
    const Guid& InstanceGuid() const { return instanceGuid_; }
    // Offset of the object's type name in the (inflated) data.
    std::size_t Offset() const { return offset_; }

    std::span<const uint8_t> Data() const { return data_; }
    const std::vector<std::string>& Strings() const { return strings_; }
    DataReader Reader() const { return DataReader(data_, &strings_); }
    std::span<const MemberSlot> Members() const { return members_; }
    const MemberSlot* FindMember(std::string_view name) const;
    // A reader over one top-level member's values.
    DataReader MemberReader(const MemberSlot& slot) const;

    std::span<const Child> Children() const { return children_; }
    const DataObject* Parent() const { return parent_; }

private:
    friend class ObjectBuilder;

    std::string typeName_;
    const Template* template_ = nullptr;
    std::string name_;
    Guid instanceGuid_;
    std::size_t offset_ = 0;
    // Written value by value as the parser reads them, so never zero-filled first.
    std::vector<uint8_t, UninitializedAllocator<uint8_t>> data_;
    std::vector<std::string> strings_;
    std::vector<MemberSlot> members_;
    std::vector<Child> children_;
    const DataObject* parent_ = nullptr;
};

class Document {
public:
    // Parses a whole file held in memory. Null (with the error) on any failure.
    static std::unique_ptr<Document> Parse(std::span<const uint8_t> bytes, Error* error);
    // Reads and parses a file; a missing or unreadable file is an error too.
    static std::unique_ptr<Document> Load(const std::string& path, Error* error);

    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const FileHeader& Header() const { return header_; }
    // Top-level data objects in file order.
    std::span<const DataObject* const> Objects() const { return topLevel_; }
    // The first object (in file order, depth first) with that name; null when none.
    const DataObject* FindByName(std::string_view name) const;
    // Every object of the file, nested ones included, in file order (depth first).
    const std::deque<DataObject>& AllObjects() const { return all_; }
    const TemplateRegistry& Templates() const { return *templates_; }

    // Nesting limit for data objects and templates; deeper files are rejected.
    static constexpr int kMaxDepth = 64;

private:
    friend class ObjectBuilder;
    Document();

    FileHeader header_;
    std::unique_ptr<TemplateRegistry> templates_;
    std::deque<DataObject> all_;
    std::vector<const DataObject*> topLevel_;
    std::unordered_map<std::string_view, const DataObject*> byName_;
};

}  // namespace xfile
