// The face record: one carved side of a piece with its carve time and the
// byte count to the next face record (12 bytes).
#pragma once

#include "machine/stream/Cmd.h"
#include "machine/stream/StreamFormat.h"

class CmdFace : public Cmd {
public:
    class DataType {
    public:
        FaceEnum face() const { return _face; }
        uint32_t carveTime() const { return _carveTime; }
        uint32_t next() const { return _next; }
        void setFace(FaceEnum f) { _face = f; }
        void setCarveTime(uint32_t v) { _carveTime = v; }
        void setNext(uint32_t v) { _next = v; }

    private:
        friend class CmdFace;
        FaceEnum _face = FACE_ANY;
        uint32_t _carveTime = 0;
        uint32_t _next = 0;
    };

    int type() const override { return StreamFormat::KIND_FACE; }
    bool is(uint16_t tag) const override { return tag == StreamFormat::TAG_FACE; }
    int64_t size() const override { return StreamFormat::FACE_SIZE; }
    Error init() override;
    // Refuses (2) a record whose tag is not the face tag.
    Error read(DataAccessor* accessor) override;
    Error write(DataAccessor* accessor) override;

    DataType& data() { return _data; }
    const DataType& data() const { return _data; }

protected:
    std::unique_ptr<Cmd> _make() const override { return std::make_unique<CmdFace>(); }

private:
    DataType _data;
};
