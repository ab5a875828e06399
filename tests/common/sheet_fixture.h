/*
 * Builds on the engine's fixture so that each sheet the binder asks a container for gets its own
 * 900 by 700 widget, which the fixture owns until teardown.
 */
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "engine_fixture.h"
#include "sheets/binding/sheet_binder.h"

// The engine's fixture with its sheets shown in widgets, as in the window.
class SheetFixture : public EngineFixture {
  protected:
    // The containers are destroyed only after the base fixture's teardown has run.
    void TearDown() override {
        EngineFixture::TearDown();
        Containers.clear();
    }
    void AttachView() override {
        Binder = &TSheetBinder::Attach(*Ctrl);
        Binder->OnContainerFor = [this](TInSheet*) {
            Containers.push_back(std::make_unique<QWidget>());
            Containers.back()->resize(900, 700);
            return Containers.back().get();
        };
    }

    std::vector<std::unique_ptr<QWidget>> Containers;
    TSheetBinder* Binder = nullptr;
};
