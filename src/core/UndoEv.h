// Undo events that carry one to four values, in which targets keep the old and
// new states of a change. A check point is an UndoEv1<QString> with its label.
#pragma once

#include "core/UndoEvent.h"

#include <utility>

template <class A> class UndoEv1 : public UndoEvent {
public:
    UndoEv1(UndoTarget* target, int code, A v1) : UndoEvent(target, code), value1(std::move(v1)) {}
    A value1;
};

template <class A, class B> class UndoEv2 : public UndoEvent {
public:
    UndoEv2(UndoTarget* target, int code, A v1, B v2)
        : UndoEvent(target, code), value1(std::move(v1)), value2(std::move(v2))
    {}
    A value1;
    B value2;
};

template <class A, class B, class C> class UndoEv3 : public UndoEvent {
public:
    UndoEv3(UndoTarget* target, int code, A v1, B v2, C v3)
        : UndoEvent(target, code), value1(std::move(v1)), value2(std::move(v2)), value3(std::move(v3))
    {}
    A value1;
    B value2;
    C value3;
};

template <class A, class B, class C, class D> class UndoEv4 : public UndoEvent {
public:
    UndoEv4(UndoTarget* target, int code, A v1, B v2, C v3, D v4)
        : UndoEvent(target, code), value1(std::move(v1)), value2(std::move(v2)), value3(std::move(v3)),
          value4(std::move(v4))
    {}
    A value1;
    B value2;
    C value3;
    D value4;
};
