// The project record: the stream's header with the program's name, compile
// time, machine, format version, quality and piece count (66 bytes).
#pragma once

#include "bits/QualityEnum.h"
#include "machine/stream/Cmd.h"
#include "machine/stream/StreamFormat.h"

class CmdProject : public Cmd {
public:
    class DataType {
    public:
        // Readers cut the name to 31 bytes and the timestamp to 19.
        const char* name() const { return _name; }
        const char* timestamp() const { return _timestamp; }
        MachinesEnum machine() const { return _machine; }
        uint16_t major() const { return _major; }
        uint16_t minor() const { return _minor; }
        QualityEnum quality() const { return _quality; }
        uint16_t numPieces() const { return _numPieces; }

        // Copy at most 32 and 20 bytes, zero-filling the rest.
        void setName(const char* name);
        void setTimestamp(const char* timestamp);
        void setMachine(MachinesEnum m) { _machine = m; }
        void setMajor(uint16_t v) { _major = v; }
        void setMinor(uint16_t v) { _minor = v; }
        // Stored unchanged: 0 Draft to 3 Optimal, the numbering the firmware
        // reads.
        void setQuality(QualityEnum q) { _quality = q; }
        void setNumPieces(uint16_t n) { _numPieces = n; }

    private:
        friend class CmdProject;
        char _name[33] = {};
        char _timestamp[21] = {};
        MachinesEnum _machine = MACHINE_NONE;
        uint16_t _major = 0;
        uint16_t _minor = 0;
        QualityEnum _quality = QUALITY_DRAFT;
        uint16_t _numPieces = 0;
    };

    int type() const override { return StreamFormat::KIND_PROJECT; }
    bool is(uint16_t tag) const override { return tag == StreamFormat::TAG_PROJECT; }
    int64_t size() const override { return StreamFormat::PROJECT_SIZE; }
    Error init() override;
    Error read(DataAccessor* accessor) override;
    Error write(DataAccessor* accessor) override;

    DataType& data() { return _data; }
    const DataType& data() const { return _data; }

protected:
    std::unique_ptr<Cmd> _make() const override { return std::make_unique<CmdProject>(); }

private:
    DataType _data;
};
