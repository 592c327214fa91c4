// Prints the properties of kestrane:halftone as GEGL presents them to an editor (GIMP's
// GEGL tool makes its sliders of these), one a line:
//   name|label|description|minimum|maximum|default|ui minimum|ui maximum|small step|big step
// a boolean with its default alone. The module is found through GEGL_PATH.
#include <gegl-paramspecs.h>
#include <gegl.h>
#include <stdio.h>

static void PrintProperty(GParamSpec* pspec) {
    printf("%s|%s|%s|", g_param_spec_get_name(pspec), g_param_spec_get_nick(pspec),
           g_param_spec_get_blurb(pspec));
    if (GEGL_IS_PARAM_SPEC_INT(pspec)) {
        const GParamSpecInt* range = G_PARAM_SPEC_INT(pspec);
        const GeglParamSpecInt* ui = GEGL_PARAM_SPEC_INT(pspec);
        printf("%d|%d|%d|%d|%d|%d|%d\n", range->minimum, range->maximum, range->default_value,
               ui->ui_minimum, ui->ui_maximum, ui->ui_step_small, ui->ui_step_big);
    } else if (G_IS_PARAM_SPEC_BOOLEAN(pspec)) {
        printf("%s\n", G_PARAM_SPEC_BOOLEAN(pspec)->default_value ? "true" : "false");
    } else {
        printf("of type %s\n", g_type_name(G_PARAM_SPEC_VALUE_TYPE(pspec)));
    }
}

int main(int argc, char** argv) {
    gegl_init(&argc, &argv);
    if (!gegl_has_operation("kestrane:halftone")) {
        fprintf(stderr, "halftone_properties: GEGL has no kestrane:halftone\n");
        return 1;
    }
    guint count = 0;
    GParamSpec** properties = gegl_operation_list_properties("kestrane:halftone", &count);
    for (guint i = 0; i < count; ++i) PrintProperty(properties[i]);
    g_free(properties);
    printf("categories|%s\n", gegl_operation_get_key("kestrane:halftone", "categories"));
    gegl_exit();
    return 0;
}
