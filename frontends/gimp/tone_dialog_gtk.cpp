#include "tone_dialog_gtk.h"

#include <libgimp/gimp.h>
#include <libgimp/gimpui.h>

#include "tone_preview_gtk.h"
#include "tone_values.h"

namespace {

struct ToneDialog {
    ToneParams values;
    TonePreview preview;
};

struct SliderSetting {
    const char* label;
    int16_t ToneParams::*field;
    int16_t lowest;
    int16_t highest;
    double page;
};

const SliderSetting kSliders[] = {
    {"Coa_rseness", &ToneParams::coarseness, kCoarsenessMin, kCoarsenessMax, 10},
    {"_Scale", &ToneParams::scale, kScaleMin, kScaleMax, 1},
    {"_X offset", &ToneParams::xOffset, kOffsetMin, kOffsetMax, 10},
    {"_Y offset", &ToneParams::yOffset, kOffsetMin, kOffsetMax, 10},
};

// Which field of which dialog a slider sets.
struct SliderBinding {
    ToneDialog* dialog;
    int16_t ToneParams::*field;
};

void OnSliderChanged(GtkAdjustment* adjustment, gpointer data) {
    const SliderBinding* binding = static_cast<const SliderBinding*>(data);
    const double value = gtk_adjustment_get_value(adjustment);
    binding->dialog->values.*
        binding->field = static_cast<int16_t>(value >= 0 ? value + 0.5 : value - 0.5);
    gimp_preview_invalidate(GIMP_PREVIEW(binding->dialog->preview.widget));
}

void OnAntialiasToggled(GtkToggleButton* button, gpointer data) {
    ToneDialog* dialog = static_cast<ToneDialog*>(data);
    dialog->values.antialias = gtk_toggle_button_get_active(button) ? 1 : 0;
    gimp_preview_invalidate(GIMP_PREVIEW(dialog->preview.widget));
}

void OnFit(GtkButton*, gpointer data) {
    ZoomTonePreviewToFit(&static_cast<ToneDialog*>(data)->preview);
}

void On100(GtkButton*, gpointer data) {
    ZoomTonePreviewTo100(&static_cast<ToneDialog*>(data)->preview);
}

GtkWidget* ZoomButtons(ToneDialog* dialog) {
    GtkWidget* row = gtk_hbox_new(FALSE, 6);
    GtkWidget* fit = gtk_button_new_with_mnemonic("_Fit");
    GtkWidget* actual = gtk_button_new_with_mnemonic("_100 %");
    gtk_widget_set_tooltip_text(fit, "The whole selection in the preview");
    gtk_widget_set_tooltip_text(actual, "One image pixel per screen pixel");
    g_signal_connect(fit, "clicked", G_CALLBACK(OnFit), dialog);
    g_signal_connect(actual, "clicked", G_CALLBACK(On100), dialog);
    gtk_box_pack_start(GTK_BOX(row), fit, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), actual, FALSE, FALSE, 0);
    return row;
}

GtkWidget* OptionsFrame(ToneDialog* dialog, SliderBinding* bindings) {
    GtkWidget* frame = gimp_frame_new("Options");
    GtkWidget* table = gtk_table_new(G_N_ELEMENTS(kSliders) + 1, 3, FALSE);
    gtk_table_set_col_spacings(GTK_TABLE(table), 6);
    gtk_table_set_row_spacings(GTK_TABLE(table), 4);
    gtk_container_add(GTK_CONTAINER(frame), table);
    for (guint i = 0; i < G_N_ELEMENTS(kSliders); ++i) {
        const SliderSetting& slider = kSliders[i];
        GtkObject* adjustment = gimp_scale_entry_new(
            GTK_TABLE(table), 0, static_cast<gint>(i), slider.label, 200, 6,
            dialog->values.*slider.field, slider.lowest, slider.highest, 1, slider.page, 0, TRUE,
            0, 0, nullptr, nullptr);
        bindings[i] = SliderBinding{dialog, slider.field};
        g_signal_connect(adjustment, "value-changed", G_CALLBACK(OnSliderChanged), &bindings[i]);
    }
    GtkWidget* antialias = gtk_check_button_new_with_mnemonic("_Antialias");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(antialias), dialog->values.antialias != 0);
    g_signal_connect(antialias, "toggled", G_CALLBACK(OnAntialiasToggled), dialog);
    gtk_table_attach(GTK_TABLE(table), antialias, 1, 3, G_N_ELEMENTS(kSliders),
                     G_N_ELEMENTS(kSliders) + 1, GTK_FILL, GTK_FILL, 0, 0);
    return frame;
}

// Lets the dialog take its size, so that the preview knows how large it is.
void SettleLayout(void) {
    for (int i = 0; i < 1000 && gtk_events_pending(); ++i) gtk_main_iteration();
}

}  // namespace

bool RunToneDialog(gint32 drawableId, ToneParams* values) {
    gimp_ui_init(KESTRANE_PROCEDURE, TRUE);
    ToneDialog dialog;
    dialog.values = *values;
    GtkWidget* window = gimp_dialog_new("Kestrane " KESTRANE_VERSION, KESTRANE_PROCEDURE,
                                        nullptr, GtkDialogFlags(0), gimp_standard_help_func,
                                        KESTRANE_PROCEDURE, "_Cancel", GTK_RESPONSE_CANCEL,
                                        "_OK", GTK_RESPONSE_OK, nullptr);
    gtk_dialog_set_alternative_button_order(GTK_DIALOG(window), GTK_RESPONSE_OK,
                                            GTK_RESPONSE_CANCEL, -1);
    gimp_window_set_transient(GTK_WINDOW(window));

    GtkWidget* box = gtk_vbox_new(FALSE, 12);
    gtk_container_set_border_width(GTK_CONTAINER(box), 12);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(window))), box, TRUE, TRUE,
                       0);
    InitTonePreview(&dialog.preview, drawableId, &dialog.values);
    gtk_box_pack_start(GTK_BOX(box), dialog.preview.widget, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(box), ZoomButtons(&dialog), FALSE, FALSE, 0);
    SliderBinding bindings[G_N_ELEMENTS(kSliders)];
    gtk_box_pack_start(GTK_BOX(box), OptionsFrame(&dialog, bindings), FALSE, FALSE, 0);

    // OK holds the focus and takes Enter, as in the Windows dialog.
    gtk_dialog_set_default_response(GTK_DIALOG(window), GTK_RESPONSE_OK);
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(
        gtk_dialog_get_widget_for_response(GTK_DIALOG(window), GTK_RESPONSE_OK));
    SettleLayout();
    ZoomTonePreviewTo100(&dialog.preview);
    const bool chosen = gimp_dialog_run(GIMP_DIALOG(window)) == GTK_RESPONSE_OK;
    gtk_widget_destroy(window);
    if (chosen) *values = dialog.values;
    return chosen;
}
