// Reads the constraint system: constraint variables, values and points, constraint records and lists, and vertex records of drawn figures.
#include "FuzzSupport.h"

#include "FakeCarving.h"

#include "constraints/AngleCons.h"
#include "constraints/ConsPoint.h"
#include "constraints/ConsValue.h"
#include "constraints/Constraint.h"
#include "constraints/DistanceCons.h"
#include "constraints/Vertex.h"

#include <memory>

namespace {

// Feeds one input to one of four readers, chosen by its first byte modulo ReaderCount, with the
// remaining bytes as the record stream. The seeds at the end write real objects and tag each with
// the reader that takes it, so reordering the enumerators changes what existing inputs mean.
// Constraints and free-standing variables live in shared global state, which is set up before a
// run and cleared once the stream is gone.
enum Reader : unsigned char { VertexReader, ListReader, ConstraintReader, VariableReader, ReaderCount };

// A vertex read from a stream is listed in its carving, which deletes it, as
// are the ends a midpoint refers to.
void list(FakeCarving& carving, Vertex* v)
{
    // Checking before appending, and appending before following the links, ends the recursion when
    // links form a ring or two midpoints share an end. It also keeps a vertex from being listed,
    // and so deleted, twice.
    if (!v || carving.list.contains(v))
        return;
    carving.list.append(v);
    v->inList = true;
    list(carving, v->prevLink);
    list(carving, v->nextLink);
}

void readVertices(Fio* fio)
{
    FakeBoard board;
    FakeCarving carving(&board);
    for (int i = 0; i < 8; ++i) {
        Vertex* v = Vertex::load(fio, &carving);
        if (!v)
            break;
        // Done after each load, so a vertex already read has its owner even if the next record
        // fails.
        list(carving, v);
    }
}

void readConstraints(Fio* fio)
{
    for (int i = 0; i < 8; ++i)
        if (!Constraint::load(fio))
            break;
}

// Variables read into new free-standing objects (which the constraint
// system's globals own) or into objects of the caller's.
void readVariables(Fio* fio)
{
    // These two are reused across steps, so operations 3 and 4 may load over what an earlier
    // record left there.
    ConsPoint point(0, 0);
    ConsValue value(0);
    for (int step = 0; step < 8; ++step) {
        unsigned char op = 0;
        if (!fio->readByte(&op))
            return;
        bool ok = true;
        // The remainder is 0 to 4, so any byte names an operation: 13 gives 3, a load into the
        // local point.
        switch (op % 5) {
        case 0: ok = ConsVar::load(fio, nullptr) != nullptr; break;
        case 1: ok = ConsValue::load(fio, nullptr) != nullptr; break;
        case 2: ok = ConsPoint::load(fio, nullptr) != nullptr; break;
        case 3: ok = ConsPoint::load(fio, &point) != nullptr; break;
        case 4: ok = ConsValue::load(fio, &value) != nullptr; break;
        }
        if (!ok)
            return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::application();
    initConstraintGlobals();
    if (size == 0)
        return 0;
    {
        // The inner block ends the stream before clearAll runs below, so the stream never outlives
        // the constraints it delivered.
        FuzzSupport::Stream fio(data + 1, size - 1);
        switch (data[0] % ReaderCount) {
        case VertexReader: readVertices(fio.get()); break;
        case ListReader: Constraint::loadAll(fio.get()); break;
        case ConstraintReader: readConstraints(fio.get()); break;
        case VariableReader: readVariables(fio.get()); break;
        }
    }
    Constraint::clearAll();
    return 0;
}

HB_FUZZ_SEEDS(seeds)
{
    initConstraintGlobals();
    {
        FakeBoard board;
        FakeCarving carving(&board);
        Vertex* a = carving.add(0, 0);
        Vertex* b = carving.add(100, 0, Vertex::OutlinePoint, Vertex::ArcForm);
        // The centre (50, -20) is equally far, about 53.85, from (0, 0) and (100, 0), so an arc
        // through both ends can have it.
        b->setCenter(50, -20, false, nullptr);
        Vertex* c = carving.add(100, 80, Vertex::OutlinePoint, Vertex::SineForm);
        c->setAmplitude(5, Vertex::KeepNothing);
        Vertex* d = carving.add(0, 80, Vertex::OutlinePoint, Vertex::BezierForm);
        d->join = Vertex::TangentJoin;
        d->cornerStyle = 2;
        // Halfway between a and b. It is made without carving.add, so it has to be appended and
        // marked inList by hand.
        auto* mid = new Vertex(&carving, Vertex::MidPoint, 50, 0);
        mid->prevLink = a;
        mid->nextLink = b;
        carving.list.append(mid);
        mid->inList = true;
        seeds.add("vertices", VertexReader, FuzzSupport::written([&](Fio* fio) {
                      for (Vertex* v : carving.list)
                          if (!v->save(fio))
                              return false;
                      return true;
                  }));
        seeds.add("vertex", VertexReader, FuzzSupport::written([&](Fio* fio) { return a->save(fio); }));
    }
    Constraint::clearAll();

    // The points already meet the constraints: ab and bc are both 10 long and the corner at b is
    // square. Both distances share one value object.
    ConsPoint* a = ConsPoint::global(0, 0, true);
    ConsPoint* b = ConsPoint::global(10, 0, false);
    ConsPoint* c = ConsPoint::global(10, 10, false);
    ConsValue* length = ConsValue::global(10, false);
    auto* ab = new DistanceCons(a, b, length, 1, nullptr);
    auto* bc = new DistanceCons(b, c, length, 2, nullptr);
    auto* right = new AngleCons(a, b, c, ConsValue::square(), nullptr);
    // saveAll is handed no constraints, only a flag, so all three are activated before it is
    // called.
    ab->activate(SolveThorough, nullptr);
    bc->activate(SolveThorough, nullptr);
    right->activate(SolveThorough, nullptr);
    seeds.add("list", ListReader, FuzzSupport::written([](Fio* fio) { return Constraint::saveAll(fio, false); }));
    seeds.add("constraints", ConstraintReader,
              FuzzSupport::written([&](Fio* fio) { return ab->save(fio) && bc->save(fio) && right->save(fio); }));
    // Each byte is the operation readVariables will decode for the record after it: 2 a new point,
    // 1 a new value, 3 the local point, 4 the local value. Both a and length are saved twice, so
    // the reader meets an object it has seen.
    seeds.add("variables", VariableReader, FuzzSupport::written([&](Fio* fio) {
                  return fio->writeByte(2) && a->save(fio) && fio->writeByte(1) && length->save(fio) &&
                         fio->writeByte(3) && b->save(fio) && fio->writeByte(2) && a->save(fio) &&
                         fio->writeByte(4) && length->save(fio);
              }));
    // Comes last, because the savers above still use the constraints and their variables.
    Constraint::clearAll();
}
