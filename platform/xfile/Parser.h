#pragma once

// The grammar shared by the text and binary formats: template declarations and data objects,
// read from either lexer. Member data are laid out by the object's template; separators
// (',' and ';') between values are skipped, so exporters that differ in their punctuation
// read alike. Internal to the reader.

#include <cstring>
#include <string>
#include <vector>

#include "platform/xfile/ParseError.h"
#include "platform/xfile/TextLexer.h"
#include "platform/xfile/Token.h"
#include "platform/xfile/XFile.h"

namespace xfile {

// Access to the parts of DataObject and Document that the parser fills in.
class ObjectBuilder {
public:
    static DataObject& NewObject(Document& doc) { return doc.all_.emplace_back(); }
    static std::deque<DataObject>& All(Document& doc) { return doc.all_; }
    static std::vector<const DataObject*>& TopLevel(Document& doc) { return doc.topLevel_; }
    static std::string& TypeName(DataObject& o) { return o.typeName_; }
    static const Template*& TemplateOf(DataObject& o) { return o.template_; }
    static std::string& Name(DataObject& o) { return o.name_; }
    static Guid& InstanceGuid(DataObject& o) { return o.instanceGuid_; }
    static std::size_t& Offset(DataObject& o) { return o.offset_; }
    static std::vector<uint8_t>& Data(DataObject& o) { return o.data_; }
    static std::vector<std::string>& Strings(DataObject& o) { return o.strings_; }
    static std::vector<MemberSlot>& Members(DataObject& o) { return o.members_; }
    static std::vector<Child>& Children(DataObject& o) { return o.children_; }
    static const DataObject*& Parent(DataObject& o) { return o.parent_; }
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b);
std::string DescribeToken(const Token& token);
// Text of a quoted string of the text format: \\ stands for one backslash and \" for a quote;
// any other backslash is kept.
std::string UnescapeString(std::string_view text);

template <class Lexer>
class Parser {
public:
    Parser(Lexer& lexer, TemplateRegistry& templates) : lex_(lexer), templates_(templates) {}

    // Reads templates and top-level objects up to the end of the data.
    void ParseFile(Document& doc) {
        for (;;) {
            const Token& t = lex_.Peek();
            if (t.kind == TokenKind::End) return;
            if (t.kind == TokenKind::Comma || t.kind == TokenKind::Semicolon) {
                lex_.Advance();
                continue;
            }
            if (t.kind != TokenKind::Name) Fail(t.offset, "expected a template or data object, found " + DescribeToken(t));
            if (EqualsIgnoreCase(t.text, "template")) {
                ParseTemplate();
            } else {
                ObjectBuilder::TopLevel(doc).push_back(ParseObject(doc, nullptr, 0));
            }
        }
    }

    // Reads a block of template declarations only (the standard set).
    void ParseTemplatesOnly() {
        while (lex_.Peek().kind != TokenKind::End) {
            const Token& t = lex_.Peek();
            if (t.kind != TokenKind::Name || !EqualsIgnoreCase(t.text, "template")) {
                Fail(t.offset, "expected a template, found " + DescribeToken(t));
            }
            ParseTemplate();
        }
    }

private:
    const Token& Expect(TokenKind kind, const char* what) {
        const Token& t = lex_.Peek();
        if (t.kind != kind) Fail(t.offset, std::string("expected ") + what + ", found " + DescribeToken(t));
        return t;
    }

    void SkipSeparators() {
        while (lex_.Peek().kind == TokenKind::Comma || lex_.Peek().kind == TokenKind::Semicolon) lex_.Advance();
    }

    // A name where the text format may also write something number-like ("01_Bone").
    static bool IsNameLike(const Token& t) { return t.kind == TokenKind::Name || t.kind == TokenKind::Number; }

    void ParseTemplate() {
        lex_.Advance();  // "template"
        Template tmpl;
        const Token& nameTok = Expect(TokenKind::Name, "a template name");
        tmpl.name = std::string(nameTok.text);
        const std::size_t start = nameTok.offset;
        lex_.Advance();
        Expect(TokenKind::OBrace, "'{' after the template name");
        lex_.Advance();
        if (lex_.Peek().kind == TokenKind::Guid) {
            tmpl.guid = lex_.Peek().guid;
            lex_.Advance();
        }
        for (;;) {
            SkipSeparators();
            const Token& t = lex_.Peek();
            if (t.kind == TokenKind::CBrace) {
                lex_.Advance();
                break;
            }
            if (t.kind == TokenKind::OBracket) {
                ParseRestriction(&tmpl);
                continue;
            }
            if (t.kind == TokenKind::End) Fail(start, "template '" + tmpl.name + "' is not closed");
            if (t.kind != TokenKind::Name) Fail(t.offset, "expected a member of template '" + tmpl.name + "', found " + DescribeToken(t));
            ParseMember(&tmpl);
        }
        templates_.Add(std::move(tmpl));
    }

    void ParseMember(Template* tmpl) {
        TemplateMember member;
        bool isArray = false;
        if (EqualsIgnoreCase(lex_.Peek().text, "array")) {
            isArray = true;
            lex_.Advance();
        }
        const Token& typeTok = Expect(TokenKind::Name, "a member type");
        member.type = PrimitiveFromName(typeTok.text);
        if (member.type == Primitive::None) {
            member.typeName = std::string(typeTok.text);
            member.typeTemplate = templates_.Find(member.typeName);
        }
        lex_.Advance();
        if (lex_.Peek().kind == TokenKind::Guid) lex_.Advance();
        if (lex_.Peek().kind == TokenKind::Name) {
            member.name = std::string(lex_.Peek().text);
            lex_.Advance();
        }
        if (isArray) {
            if (lex_.Peek().kind != TokenKind::OBracket) {
                Fail(lex_.Peek().offset, "expected '[' after array member '" + member.name + "'");
            }
            while (lex_.Peek().kind == TokenKind::OBracket) {
                lex_.Advance();
                ArrayDimension dim;
                const Token& d = lex_.Peek();
                if (d.kind == TokenKind::Integer) {
                    dim.size = d.integer;
                } else if (d.kind == TokenKind::Number) {
                    int64_t v = 0;
                    if (!ParseIntegerText(d.text, &v) || v < 0 || v > 0xFFFFFFFFll) Fail(d.offset, "bad array size");
                    dim.size = static_cast<uint32_t>(v);
                } else if (d.kind == TokenKind::Name) {
                    for (std::size_t i = 0; i < tmpl->members.size(); ++i) {
                        if (tmpl->members[i].name == d.text) dim.memberIndex = static_cast<int32_t>(i);
                    }
                    if (dim.memberIndex < 0) Fail(d.offset, "array size '" + std::string(d.text) + "' names no earlier member");
                } else {
                    Fail(d.offset, "expected an array size, found " + DescribeToken(d));
                }
                lex_.Advance();
                Expect(TokenKind::CBracket, "']'");
                lex_.Advance();
                member.dimensions.push_back(dim);
            }
        }
        Expect(TokenKind::Semicolon, "';' after a template member");
        lex_.Advance();
        tmpl->members.push_back(std::move(member));
    }

    void ParseRestriction(Template* tmpl) {
        lex_.Advance();  // '['
        int dots = 0;
        for (;;) {
            const Token& t = lex_.Peek();
            if (t.kind == TokenKind::CBracket) {
                lex_.Advance();
                break;
            }
            if (t.kind == TokenKind::Dot) {
                ++dots;
            } else if (t.kind == TokenKind::Name && t.text == "...") {
                dots = 3;
            } else if (t.kind == TokenKind::Name) {
                tmpl->allowedChildren.emplace_back(t.text);
            } else if (t.kind != TokenKind::Guid && t.kind != TokenKind::Comma) {
                Fail(t.offset, "expected a restriction of template '" + tmpl->name + "', found " + DescribeToken(t));
            }
            lex_.Advance();
        }
        if (dots > 0) {
            tmpl->restriction = Restriction::Open;
        } else if (tmpl->restriction != Restriction::Open) {
            tmpl->restriction = Restriction::Restricted;
        }
    }

    const DataObject* ParseObject(Document& doc, DataObject* parent, int depth) {
        if (depth >= Document::kMaxDepth) Fail(lex_.Peek().offset, "data objects nested too deeply");
        DataObject& obj = ObjectBuilder::NewObject(doc);
        const Token& typeTok = lex_.Peek();
        const std::size_t start = typeTok.offset;
        ObjectBuilder::Offset(obj) = start;
        ObjectBuilder::TypeName(obj) = std::string(typeTok.text);
        ObjectBuilder::Parent(obj) = parent;
        lex_.Advance();
        if (IsNameLike(lex_.Peek())) {
            ObjectBuilder::Name(obj) = std::string(lex_.Peek().text);
            lex_.Advance();
        }
        if (lex_.Peek().kind == TokenKind::Guid) {
            ObjectBuilder::InstanceGuid(obj) = lex_.Peek().guid;
            lex_.Advance();
        }
        Expect(TokenKind::OBrace, "'{' to open the data object");
        lex_.Advance();

        const Template* tmpl = templates_.Find(obj.TypeName());
        ObjectBuilder::TemplateOf(obj) = tmpl;
        if (tmpl) {
            data_ = &ObjectBuilder::Data(obj);
            strings_ = &ObjectBuilder::Strings(obj);
            slots_ = &ObjectBuilder::Members(obj);
            scratch_.clear();
            Layout(*tmpl, 0);
            slots_ = nullptr;
        }
        for (;;) {
            const Token& t = lex_.Peek();
            switch (t.kind) {
                case TokenKind::CBrace:
                    lex_.Advance();
                    return &obj;
                case TokenKind::Comma:
                case TokenKind::Semicolon:
                    lex_.Advance();
                    break;
                case TokenKind::Name: {
                    const DataObject* child = ParseObject(doc, &obj, depth + 1);
                    ObjectBuilder::Children(obj).push_back(Child{child, false, {}, {}});
                    break;
                }
                case TokenKind::OBrace:
                    ParseReference(obj);
                    break;
                case TokenKind::End:
                    Fail(t.offset, "unexpected end of data: '" + obj.TypeName() + "' object opened at offset " +
                                       std::to_string(start) + " is not closed");
                case TokenKind::Number:
                case TokenKind::Integer:
                case TokenKind::Float:
                case TokenKind::String:
                case TokenKind::Guid:
                    if (!tmpl) {  // data of an unknown template: skipped
                        lex_.Advance();
                        break;
                    }
                    [[fallthrough]];
                default:
                    Fail(t.offset, "unexpected " + DescribeToken(t) + " in '" + obj.TypeName() +
                                       "' object: expected a child object, a reference or '}'");
            }
        }
    }

    void ParseReference(DataObject& obj) {
        lex_.Advance();  // '{'
        Child ref;
        ref.isReference = true;
        if (IsNameLike(lex_.Peek())) {
            ref.referenceName = std::string(lex_.Peek().text);
            lex_.Advance();
        }
        if (lex_.Peek().kind == TokenKind::Guid) {
            ref.referenceGuid = lex_.Peek().guid;
            lex_.Advance();
        }
        Expect(TokenKind::CBrace, "'}' closing the reference");
        lex_.Advance();
        ObjectBuilder::Children(obj).push_back(std::move(ref));
    }

    // Lays out the members of one instance of `tmpl`. Slots are recorded for the object's own
    // template (depth 0) only.
    void Layout(const Template& tmpl, int depth) {
        if (depth >= Document::kMaxDepth) Fail(lex_.Peek().offset, "template '" + tmpl.name + "' nests too deeply");
        const std::size_t base = scratch_.size();
        scratch_.resize(base + tmpl.members.size(), 0);
        for (std::size_t m = 0; m < tmpl.members.size(); ++m) {
            const TemplateMember& member = tmpl.members[m];
            uint64_t count = 1;
            for (const ArrayDimension& dim : member.dimensions) {
                count *= dim.memberIndex >= 0 ? scratch_[base + dim.memberIndex] : dim.size;
                if (count > lex_.Remaining() + 1) {
                    Fail(lex_.Peek().offset, "array '" + member.name + "' of template '" + tmpl.name + "' holds " +
                                                 std::to_string(count) + " elements, more than the data that remain");
                }
            }
            if (depth == 0) {
                slots_->push_back(MemberSlot{&member, static_cast<uint32_t>(data_->size()), static_cast<uint32_t>(count)});
            }
            if (member.type != Primitive::None) {
                for (uint64_t i = 0; i < count; ++i) {
                    const uint64_t v = ReadValue(member, tmpl);
                    if (member.dimensions.empty()) scratch_[base + m] = v;
                }
            } else {
                const Template* sub = member.typeTemplate ? member.typeTemplate : templates_.Resolve(member);
                if (!sub) {
                    Fail(lex_.Peek().offset, "member '" + member.name + "' of template '" + tmpl.name +
                                                 "' has the unknown type '" + member.typeName + "'");
                }
                for (uint64_t i = 0; i < count; ++i) {
                    const uint64_t before = valuesRead_;
                    Layout(*sub, depth + 1);
                    // An element that reads no value lays out nothing, and so would every other.
                    if (valuesRead_ == before) break;
                }
            }
        }
        scratch_.resize(base);
    }

    template <class T>
    void Append(T value) {
        const std::size_t at = data_->size();
        data_->resize(at + sizeof(T));
        std::memcpy(data_->data() + at, &value, sizeof(T));
    }

    // Reads one value of a primitive member and appends it; returns it as an unsigned number
    // (for members that size later arrays).
    uint64_t ReadValue(const TemplateMember& member, const Template& tmpl) {
        SkipSeparators();
        const Token& t = lex_.Peek();
        const Primitive type = member.type;
        ++valuesRead_;
        if (type == Primitive::String) {
            if (t.kind != TokenKind::String && t.kind != TokenKind::Name) ValueError(t, member, tmpl, "a string");
            const uint32_t index = static_cast<uint32_t>(strings_->size());
            if constexpr (Lexer::kEscapedStrings) {
                strings_->push_back(UnescapeString(t.text));
            } else {
                strings_->emplace_back(t.text);
            }
            Append(index);
            lex_.Advance();
            return 0;
        }
        if (type == Primitive::Float || type == Primitive::Double) {
            double v = 0;
            if (t.kind == TokenKind::Float) {
                v = t.real;
            } else if (t.kind == TokenKind::Integer) {
                v = t.integer;
            } else if (t.kind != TokenKind::Number || !ParseRealText(t.text, &v)) {
                ValueError(t, member, tmpl, "a number");
            }
            if (type == Primitive::Float) {
                Append(static_cast<float>(v));
            } else {
                Append(v);
            }
            lex_.Advance();
            return 0;
        }
        int64_t v = 0;
        if (t.kind == TokenKind::Integer) {
            v = t.integer;
        } else if (t.kind != TokenKind::Number || !ParseIntegerText(t.text, &v)) {
            ValueError(t, member, tmpl, "an integer");
        }
        uint64_t u = static_cast<uint64_t>(v);
        switch (type) {
            case Primitive::Word:
            case Primitive::Sword: Append(static_cast<uint16_t>(u)); u &= 0xFFFF; break;
            case Primitive::Char:
            case Primitive::Uchar: Append(static_cast<uint8_t>(u)); u &= 0xFF; break;
            default: Append(static_cast<uint32_t>(u)); u &= 0xFFFFFFFF; break;
        }
        lex_.Advance();
        return u;
    }

    [[noreturn]] void ValueError(const Token& t, const TemplateMember& member, const Template& tmpl, const char* what) {
        Fail(t.offset, std::string("expected ") + what + " for member '" + member.name + "' of template '" + tmpl.name +
                           "', found " + DescribeToken(t));
    }

    Lexer& lex_;
    TemplateRegistry& templates_;
    std::vector<uint8_t>* data_ = nullptr;
    std::vector<std::string>* strings_ = nullptr;
    std::vector<MemberSlot>* slots_ = nullptr;
    uint64_t valuesRead_ = 0;
    std::vector<uint64_t> scratch_;  // values of the scalar members of the instances being laid out
};

}  // namespace xfile
