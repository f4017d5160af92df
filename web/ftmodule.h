/*
 * The FreeType modules of the browser build: the game draws one TrueType
 * font, so only the TrueType driver, its sfnt tables, the autohinter (the
 * game's light hinting) and the anti-aliasing rasteriser (the game renders
 * blended text only, never monochrome) are built in. scripts/web.sh puts
 * this list in place of FreeType's own before building it for wasm.
 */
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )

/* EOF */
