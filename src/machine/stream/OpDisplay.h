// A display operation: a text the machine shows at a row and column. Head:
// content word (language, type, overlay), row, column, text length.
#pragma once

#include "machine/stream/Op.h"

class OpDisplay : public Op {
public:
    enum ContentMaskEnum : uint16_t { LANGUAGE_MASK = 0x0FFF, TYPE_MASK = 0x3000, OVERLAY_MASK = 0x4000 };

    OperationsEnum type() const override { return OP_DISPLAY; }
    int64_t size() const override { return StreamFormat::DISPLAY_HEAD_SIZE + int64_t(_length); }
    Error init() override;
    Error read(DataAccessor* accessor) override;
    Error write(DataAccessor* accessor) override;

    // The getters answer the masked bits unshifted; each setter keeps only
    // its own bits of the value.
    uint16_t contentLanguage() const { return _content & LANGUAGE_MASK; }
    uint16_t contentType() const { return _content & TYPE_MASK; }
    uint16_t contentOverlay() const { return _content & OVERLAY_MASK; }
    void setContentLanguage(uint16_t v) { _setContent(LANGUAGE_MASK, v); }
    void setContentType(uint16_t v) { _setContent(TYPE_MASK, v); }
    void setContentOverlay(uint16_t v) { _setContent(OVERLAY_MASK, v); }
    uint16_t row() const { return _row; }
    uint16_t column() const { return _column; }
    void setRow(uint16_t v) { _row = v; }
    void setColumn(uint16_t v) { _column = v; }
    uint16_t length() const { return _length; }

    // Writing: keeps the caller's buffer until written.
    void setData(const void* bytes, uint16_t length);
    Error data(DataAccessor* accessor, void* buffer, int count) const;

protected:
    std::unique_ptr<Op> _make() const override { return std::make_unique<OpDisplay>(); }

private:
    void _setContent(uint16_t mask, uint16_t v) { _content = uint16_t((_content & ~mask) | (v & mask)); }
    uint16_t _content = 0, _row = 0, _column = 0, _length = 0;
    const void* _bytes = nullptr;
};
