/*
 * The FreeType modules of the browser build: the game draws one TrueType
 * font, so only the TrueType driver, its sfnt tables, the hinters SDL_ttf's
 * hinting modes use and the two rasterisers are built in. scripts/web.sh puts
 * this list in place of FreeType's own before building it for wasm.
 */
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )

/* EOF */
