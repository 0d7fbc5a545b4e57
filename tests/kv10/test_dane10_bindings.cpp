// The KV-10 editor's bound fields, every page of a layout: showing writes nothing, an equal
// fill changes nothing shown, the highlight follows the field's own bits.
#include "tests/common/BoundFieldsCheck.h"
#include "tests/kv10/Dane10Fixture.h"

class Dane10Bindings : public Dane10Test, public ::testing::WithParamInterface<int> {};

TEST_P(Dane10Bindings, ShowingWritesNothingAndTheHighlightIsTheFieldsOwnBits)
{
    Open(GetParam());
    form->PageControl2->SetActivePage(form->TabSheetStations);
    // Every page binds its fields when first shown; a grid's cells are seen on their own page.
    for (TTabSheet *p : {form->TabSheetOpc, form->TabSheetWe, form->TabSheetStr, form->TabSheetMon}) {
        SCOPED_TRACE(p->Caption().toStdString());
        Page(p);
        ui::CheckBoundFields(form->FieldPages(), PanelImage, PanelImageRef, 2, unsigned(GetParam()));
    }
}

// The oldest layout, the last without radio monitoring, the first with it.
INSTANTIATE_TEST_SUITE_P(Layouts, Dane10Bindings, ::testing::Values(2, 5, 6));
