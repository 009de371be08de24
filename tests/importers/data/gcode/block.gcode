
; 

; external perimeters extrusion width = 0.45mm
; perimeters extrusion width = 0.45mm
; infill extrusion width = 0.45mm
; solid infill extrusion width = 0.45mm
; top infill extrusion width = 0.40mm
; first layer extrusion width = 0.70mm

M107
M104 S200 ; set temperature
;TYPE:Custom
G28 ; home all axes
G1 Z5 F5000 ; lift nozzle
M109 S200 ; set temperature and wait for it to be reached
G21 ; set units to millimeters
G90 ; use absolute coordinates
M82 ; use absolute distances for extrusion
G92 E0
; Filament gcode
M107
;LAYER_CHANGE
;Z:0.35
;HEIGHT:0.35
G1 Z.35 F7800
G1 E-2 F2400
G92 E0
G1 X89.915 Y90.753 F7800
G1 E2 F2400
;TYPE:Skirt/Brim
;WIDTH:0.7
G1 F1800
G1 X91.668 Y89.274 E2.20854
G1 X93.82 Y88.481 E2.41708
G1 X95 Y88.375 E2.52479
G1 X105 Y88.375 E3.43409
G1 X107.259 Y88.772 E3.64263
G1 X109.247 Y89.915 E3.85117
G1 X110.726 Y91.668 E4.05972
G1 X111.519 Y93.82 E4.26826
G1 X111.625 Y95 E4.37597
G1 X111.625 Y105 E5.28526
G1 X111.228 Y107.259 E5.49381
G1 X110.085 Y109.247 E5.70235
G1 X108.332 Y110.726 E5.91089
G1 X106.18 Y111.519 E6.11943
G1 X105 Y111.625 E6.22714
G1 X95 Y111.625 E7.13644
G1 X92.741 Y111.228 E7.34498
G1 X90.753 Y110.085 E7.55352
G1 X89.274 Y108.332 E7.76207
G1 X88.481 Y106.18 E7.97061
G1 X88.375 Y105 E8.07832
G1 X88.375 Y95 E8.98761
G1 X88.772 Y92.741 E9.19615
G1 X89.886 Y90.805 E9.39924
G1 E7.39924 F2400
G92 E0
G1 X96.6 Y96.6 F7800
G1 E2 F2400
;TYPE:Perimeter
;WIDTH:0.7
G1 F1800
G1 X103.4 Y96.6 E2.61836
G1 X103.4 Y103.4 E3.23672
G1 X96.6 Y103.4 E3.85508
G1 X96.6 Y96.66 E4.46799
G1 X95.975 Y95.975 F7800
G1 F1800
G1 X104.025 Y95.975 E5.19999
G1 X104.025 Y104.025 E5.932
G1 X95.975 Y104.025 E6.664
G1 X95.975 Y96.035 E7.39055
G1 X95.35 Y95.35 F7800
;TYPE:External perimeter
G1 F1800
G1 X104.65 Y95.35 E8.23619
G1 X104.65 Y104.65 E9.08184
G1 X95.35 Y104.65 E9.92748
G1 X95.35 Y95.41 E10.76767
G1 X95.736 Y95.454 F7800
G1 E8.76767 F2400
G92 E0
G1 X103.213 Y98.115 F7800
G1 E2 F2400
;TYPE:Solid infill
;WIDTH:0.7305
G1 F1800
G1 X102.166 Y97.068 E2.14116
G1 X101.239 Y97.068 E2.22956
G1 X102.932 Y98.761 E2.4578
G1 X102.932 Y99.688 E2.5462
G1 X100.312 Y97.068 E2.89945
G1 X99.386 Y97.068 E2.98784
G1 X102.932 Y100.614 E3.4661
G1 X102.932 Y101.541 E3.55449
G1 X98.459 Y97.068 E4.15775
G1 X97.532 Y97.068 E4.24614
G1 X102.932 Y102.468 E4.97441
G1 X102.932 Y102.932 E5.0186
G1 X102.468 Y102.932 E5.06281
G1 X97.068 Y97.532 E5.79106
G1 X97.068 Y98.459 E5.87945
G1 X101.541 Y102.932 E6.48269
G1 X100.614 Y102.932 E6.57109
G1 X97.068 Y99.386 E7.04933
G1 X97.068 Y100.313 E7.13772
G1 X99.687 Y102.932 E7.49095
G1 X98.761 Y102.932 E7.57934
G1 X97.068 Y101.239 E7.80757
G1 X97.068 Y102.166 E7.89596
G1 X98.115 Y103.213 E8.03711
;LAYER_CHANGE
;Z:0.65
;HEIGHT:0.3
G1 Z.65 F7800
G1 E6.03711 F2400
G92 E0
G1 X95.996 Y95.996 F7800
G1 E2 F2400
;TYPE:Perimeter
;WIDTH:0.45
G1 F900
G1 X104.004 Y95.996 E2.38513
G1 X104.004 Y104.004 E2.77027
G1 X95.996 Y104.004 E3.1554
G1 X95.996 Y96.056 E3.53765
G1 X95.611 Y95.611 F7800
G1 F900
G1 X104.389 Y95.611 E3.95988
G1 X104.389 Y104.389 E4.38211
G1 X95.611 Y104.389 E4.80434
G1 X95.611 Y95.671 E5.22368
G1 X95.225 Y95.225 F7800
;TYPE:External perimeter
G1 F900
G1 X104.775 Y95.225 E5.683
G1 X104.775 Y104.775 E6.14232
G1 X95.225 Y104.775 E6.60164
G1 X95.225 Y95.285 E7.05808
G1 X95.611 Y95.329 F7800
G1 E5.05808 F2400
G92 E0
G1 X103.089 Y103.888 F7800
G1 E2 F2400
;TYPE:Solid infill
;WIDTH:0.459085
G1 F1200
G1 X103.715 Y103.263 E2.04353
G1 X103.715 Y102.705 E2.07101
G1 X102.705 Y103.715 E2.14133
G1 X102.146 Y103.715 E2.16881
G1 X103.715 Y102.146 E2.27798
G1 X103.715 Y101.588 E2.30546
G1 X101.588 Y103.715 E2.4535
G1 X101.03 Y103.715 E2.48098
G1 X103.715 Y101.03 E2.66788
G1 X103.715 Y100.472 E2.69536
G1 X100.472 Y103.715 E2.92112
G1 X99.914 Y103.715 E2.9486
G1 X103.715 Y99.914 E3.21323
G1 X103.715 Y99.355 E3.24071
G1 X99.355 Y103.715 E3.54419
G1 X98.797 Y103.715 E3.57167
G1 X103.715 Y98.797 E3.91402
G1 X103.715 Y98.239 E3.9415
G1 X98.239 Y103.715 E4.32271
G1 X97.681 Y103.715 E4.35019
G1 X103.715 Y97.681 E4.77027
G1 X103.715 Y97.123 E4.79775
G1 X97.123 Y103.715 E5.25668
G1 X96.564 Y103.715 E5.28416
G1 X103.715 Y96.564 E5.78196
G1 X103.715 Y96.285 E5.7957
G1 X103.435 Y96.285 E5.80944
G1 X96.285 Y103.435 E6.30723
G1 X96.285 Y102.877 E6.33471
G1 X102.877 Y96.285 E6.79364
G1 X102.319 Y96.285 E6.82112
G1 X96.285 Y102.319 E7.24119
G1 X96.285 Y101.761 E7.26867
G1 X101.761 Y96.285 E7.64987
G1 X101.203 Y96.285 E7.67735
G1 X96.285 Y101.203 E8.01969
G1 X96.285 Y100.644 E8.04717
G1 X100.644 Y96.285 E8.35065
G1 X100.086 Y96.285 E8.37813
G1 X96.285 Y100.086 E8.64275
G1 X96.285 Y99.528 E8.67023
G1 X99.528 Y96.285 E8.89598
G1 X98.97 Y96.285 E8.92346
G1 X96.285 Y98.97 E9.11036
G1 X96.285 Y98.412 E9.13784
G1 X98.412 Y96.285 E9.28587
G1 X97.853 Y96.285 E9.31335
G1 X96.285 Y97.853 E9.42251
G1 X96.285 Y97.295 E9.44999
G1 X97.295 Y96.285 E9.5203
G1 X96.737 Y96.285 E9.54778
G1 X96.112 Y96.911 E9.5913
;LAYER_CHANGE
;Z:0.95
;HEIGHT:0.3
G1 Z.95 F7800
G1 X95.996 Y95.996
;TYPE:Perimeter
;WIDTH:0.45
G1 F900
G1 X104.004 Y95.996 E9.97644
G1 X104.004 Y104.004 E10.36157
G1 X95.996 Y104.004 E10.74671
G1 X95.996 Y96.056 E11.12896
G1 X95.611 Y95.611 F7800
G1 F900
G1 X104.389 Y95.611 E11.55118
G1 X104.389 Y104.389 E11.97341
G1 X95.611 Y104.389 E12.39564
G1 X95.611 Y95.671 E12.81498
G1 X95.225 Y95.225 F7800
;TYPE:External perimeter
G1 F900
G1 X104.775 Y95.225 E13.2743
G1 X104.775 Y104.775 E13.73363
G1 X95.225 Y104.775 E14.19295
G1 X95.225 Y95.285 E14.64938
G1 X95.611 Y95.329 F7800
G1 E12.64938 F2400
G92 E0
G1 X103.891 Y96.809 F7800
G1 E2 F2400
;TYPE:Top solid infill
;WIDTH:0.409746
G1 F900
G1 X103.342 Y96.26 E2.03339
G1 X102.854 Y96.26 E2.05443
G1 X103.74 Y97.146 E2.10837
G1 X103.74 Y97.634 E2.12941
G1 X102.366 Y96.26 E2.21311
G1 X101.877 Y96.26 E2.23415
G1 X103.74 Y98.123 E2.3476
G1 X103.74 Y98.611 E2.36864
G1 X101.389 Y96.26 E2.51184
G1 X100.9 Y96.26 E2.53288
G1 X103.74 Y99.1 E2.70584
G1 X103.74 Y99.588 E2.72688
G1 X100.412 Y96.26 E2.92959
G1 X99.924 Y96.26 E2.95063
G1 X103.74 Y100.076 E3.1831
G1 X103.74 Y100.565 E3.20414
G1 X99.435 Y96.26 E3.46636
G1 X98.947 Y96.26 E3.48739
G1 X103.74 Y101.053 E3.77937
G1 X103.74 Y101.542 E3.80041
G1 X98.458 Y96.26 E4.12213
G1 X97.97 Y96.26 E4.14317
G1 X103.74 Y102.03 E4.49465
G1 X103.74 Y102.519 E4.51569
G1 X97.481 Y96.26 E4.89693
G1 X96.993 Y96.26 E4.91797
G1 X103.74 Y103.007 E5.32896
G1 X103.74 Y103.495 E5.34999
G1 X96.505 Y96.26 E5.79074
G1 X96.26 Y96.26 E5.80125
G1 X96.26 Y96.505 E5.81178
G1 X103.495 Y103.74 E6.25251
G1 X103.007 Y103.74 E6.27355
G1 X96.26 Y96.993 E6.68453
G1 X96.26 Y97.482 E6.70557
G1 X102.518 Y103.74 E7.0868
G1 X102.03 Y103.74 E7.10784
G1 X96.26 Y97.97 E7.45932
G1 X96.26 Y98.458 E7.48035
G1 X101.542 Y103.74 E7.80208
G1 X101.053 Y103.74 E7.82311
G1 X96.26 Y98.947 E8.11508
G1 X96.26 Y99.435 E8.13612
G1 X100.565 Y103.74 E8.39833
G1 X100.076 Y103.74 E8.41937
G1 X96.26 Y99.924 E8.65183
G1 X96.26 Y100.412 E8.67287
G1 X99.588 Y103.74 E8.87558
G1 X99.1 Y103.74 E8.89662
G1 X96.26 Y100.9 E9.06957
G1 X96.26 Y101.389 E9.09061
G1 X98.611 Y103.74 E9.23381
G1 X98.123 Y103.74 E9.25485
G1 X96.26 Y101.877 E9.36829
G1 X96.26 Y102.366 E9.38933
G1 X97.634 Y103.74 E9.47302
G1 X97.146 Y103.74 E9.49406
G1 X96.26 Y102.854 E9.548
G1 X96.26 Y103.343 E9.56904
G1 X96.808 Y103.891 E9.60242
G1 E7.60242 F2400
G92 E0
M107
;TYPE:Custom
; Filament-specific end gcode 
;END gcode for filament
M104 S0 ; turn off temperature
G28 X0  ; home X axis
M84     ; disable motors
; filament used [mm] = 47.51
; filament used [cm3] = 0.11
; total filament used [g] = 0.00
; total filament cost = 0.00
; estimated printing time (normal mode) = 48s

; prusaslicer_config = begin
; avoid_crossing_perimeters = 0
; avoid_crossing_perimeters_max_detour = 0
; bed_shape = 0x0,200x0,200x200,0x200
; bed_temperature = 0
; before_layer_gcode = 
; between_objects_gcode = 
; bottom_fill_pattern = monotonic
; bottom_solid_layers = 3
; bottom_solid_min_thickness = 0
; bridge_acceleration = 0
; bridge_angle = 0
; bridge_fan_speed = 100
; bridge_flow_ratio = 1
; bridge_speed = 60
; brim_separation = 0
; brim_type = outer_only
; brim_width = 0
; clip_multipart_objects = 1
; color_change_gcode = M600
; complete_objects = 0
; cooling = 1
; cooling_tube_length = 5
; cooling_tube_retraction = 91.5
; default_acceleration = 0
; deretract_speed = 0
; disable_fan_first_layers = 3
; dont_support_bridges = 1
; draft_shield = disabled
; duplicate_distance = 6
; elefant_foot_compensation = 0
; end_filament_gcode = "; Filament-specific end gcode \n;END gcode for filament\n"
; end_gcode = M104 S0 ; turn off temperature\nG28 X0  ; home X axis\nM84     ; disable motors\n
; ensure_vertical_shell_thickness = 0
; external_perimeter_extrusion_width = 0
; external_perimeter_speed = 50%
; external_perimeters_first = 0
; extra_loading_move = -2
; extra_perimeters = 1
; extruder_clearance_height = 20
; extruder_clearance_radius = 20
; extruder_colour = ""
; extruder_offset = 0x0
; extrusion_axis = E
; extrusion_multiplier = 1
; extrusion_width = 0
; fan_always_on = 0
; fan_below_layer_time = 60
; filament_colour = #29B2B2
; filament_cooling_final_speed = 3.4
; filament_cooling_initial_speed = 2.2
; filament_cooling_moves = 4
; filament_cost = 0
; filament_density = 0
; filament_diameter = 1.75
; filament_load_time = 0
; filament_loading_speed = 28
; filament_loading_speed_start = 3
; filament_max_volumetric_speed = 0
; filament_minimal_purge_on_wipe_tower = 15
; filament_notes = ""
; filament_ramming_parameters = "120 100 6.6 6.8 7.2 7.6 7.9 8.2 8.7 9.4 9.9 10.0| 0.05 6.6 0.45 6.8 0.95 7.8 1.45 8.3 1.95 9.7 2.45 10 2.95 7.6 3.45 7.6 3.95 7.6 4.45 7.6 4.95 7.6"
; filament_settings_id = ""
; filament_soluble = 0
; filament_spool_weight = 0
; filament_toolchange_delay = 0
; filament_type = PLA
; filament_unload_time = 0
; filament_unloading_speed = 90
; filament_unloading_speed_start = 100
; fill_angle = 45
; fill_density = 20%
; fill_pattern = stars
; first_layer_acceleration = 0
; first_layer_acceleration_over_raft = 0
; first_layer_bed_temperature = 0
; first_layer_extrusion_width = 200%
; first_layer_height = 0.35
; first_layer_speed = 30
; first_layer_speed_over_raft = 30
; first_layer_temperature = 200
; full_fan_speed_layer = 0
; fuzzy_skin = none
; fuzzy_skin_point_dist = 0.8
; fuzzy_skin_thickness = 0.3
; gap_fill_enabled = 1
; gap_fill_speed = 20
; gcode_comments = 0
; gcode_flavor = reprap
; gcode_label_objects = 0
; gcode_resolution = 0.0125
; gcode_substitutions = 
; high_current_on_filament_swap = 0
; infill_acceleration = 0
; infill_anchor = 600%
; infill_anchor_max = 50
; infill_every_layers = 1
; infill_extruder = 1
; infill_extrusion_width = 0
; infill_first = 0
; infill_only_where_needed = 0
; infill_overlap = 25%
; infill_speed = 80
; interface_shells = 0
; ironing = 0
; ironing_flowrate = 15%
; ironing_spacing = 0.1
; ironing_speed = 15
; ironing_type = top
; layer_gcode = 
; layer_height = 0.3
; machine_limits_usage = time_estimate_only
; machine_max_acceleration_e = 10000,5000
; machine_max_acceleration_extruding = 1500,1250
; machine_max_acceleration_retracting = 1500,1250
; machine_max_acceleration_travel = 1500,1250
; machine_max_acceleration_x = 9000,1000
; machine_max_acceleration_y = 9000,1000
; machine_max_acceleration_z = 500,200
; machine_max_feedrate_e = 120,120
; machine_max_feedrate_x = 500,200
; machine_max_feedrate_y = 500,200
; machine_max_feedrate_z = 12,12
; machine_max_jerk_e = 2.5,2.5
; machine_max_jerk_x = 10,10
; machine_max_jerk_y = 10,10
; machine_max_jerk_z = 0.2,0.4
; machine_min_extruding_rate = 0,0
; machine_min_travel_rate = 0,0
; max_fan_speed = 100
; max_layer_height = 0
; max_print_height = 200
; max_print_speed = 80
; max_volumetric_extrusion_rate_slope_negative = 0
; max_volumetric_extrusion_rate_slope_positive = 0
; max_volumetric_speed = 0
; min_bead_width = 85%
; min_fan_speed = 35
; min_feature_size = 25%
; min_layer_height = 0.07
; min_print_speed = 10
; min_skirt_length = 0
; mmu_segmented_region_max_width = 0
; notes = 
; nozzle_diameter = 0.4
; only_retract_when_crossing_perimeters = 0
; ooze_prevention = 0
; output_filename_format = [input_filename_base].gcode
; overhangs = 1
; parking_pos_retraction = 92
; pause_print_gcode = M601
; perimeter_acceleration = 0
; perimeter_extruder = 1
; perimeter_extrusion_width = 0
; perimeter_generator = arachne
; perimeter_speed = 60
; perimeters = 3
; physical_printer_settings_id = 
; post_process = 
; print_settings_id = 
; printer_model = 
; printer_notes = 
; printer_settings_id = 
; printer_technology = FFF
; raft_contact_distance = 0.1
; raft_expansion = 1.5
; raft_first_layer_density = 90%
; raft_first_layer_expansion = 3
; raft_layers = 0
; remaining_times = 0
; resolution = 0
; retract_before_travel = 2
; retract_before_wipe = 0%
; retract_layer_change = 0
; retract_length = 2
; retract_length_toolchange = 10
; retract_lift = 0
; retract_lift_above = 0
; retract_lift_below = 0
; retract_restart_extra = 0
; retract_restart_extra_toolchange = 0
; retract_speed = 40
; seam_position = aligned
; silent_mode = 1
; single_extruder_multi_material = 0
; single_extruder_multi_material_priming = 1
; skirt_distance = 6
; skirt_height = 1
; skirts = 1
; slice_closing_radius = 0.049
; slicing_mode = regular
; slowdown_below_layer_time = 5
; small_perimeter_speed = 15
; solid_infill_below_area = 70
; solid_infill_every_layers = 0
; solid_infill_extruder = 1
; solid_infill_extrusion_width = 0
; solid_infill_speed = 20
; spiral_vase = 0
; standby_temperature_delta = -5
; start_filament_gcode = "; Filament gcode\n"
; start_gcode = G28 ; home all axes\nG1 Z5 F5000 ; lift nozzle\n
; support_material = 0
; support_material_angle = 0
; support_material_auto = 1
; support_material_bottom_contact_distance = 0
; support_material_bottom_interface_layers = -1
; support_material_buildplate_only = 0
; support_material_closing_radius = 2
; support_material_contact_distance = 0.2
; support_material_enforce_layers = 0
; support_material_extruder = 1
; support_material_extrusion_width = 0
; support_material_interface_contact_loops = 0
; support_material_interface_extruder = 1
; support_material_interface_layers = 3
; support_material_interface_pattern = rectilinear
; support_material_interface_spacing = 0
; support_material_interface_speed = 100%
; support_material_pattern = rectilinear
; support_material_spacing = 2.5
; support_material_speed = 60
; support_material_style = grid
; support_material_synchronize_layers = 0
; support_material_threshold = 0
; support_material_with_sheath = 1
; support_material_xy_spacing = 50%
; temperature = 200
; template_custom_gcode = 
; thick_bridges = 1
; thin_walls = 1
; threads = 15
; thumbnails = 
; thumbnails_format = PNG
; toolchange_gcode = 
; top_fill_pattern = monotonic
; top_infill_extrusion_width = 0
; top_solid_infill_speed = 15
; top_solid_layers = 3
; top_solid_min_thickness = 0
; travel_speed = 130
; travel_speed_z = 0
; use_firmware_retraction = 0
; use_relative_e_distances = 0
; use_volumetric_e = 0
; variable_layer_height = 1
; wall_distribution_count = 1
; wall_transition_angle = 10
; wall_transition_filter_deviation = 25%
; wall_transition_length = 100%
; wipe = 0
; wipe_into_infill = 0
; wipe_into_objects = 0
; wipe_tower = 0
; wipe_tower_bridging = 10
; wipe_tower_brim_width = 2
; wipe_tower_no_sparse_layers = 0
; wipe_tower_rotation_angle = 0
; wipe_tower_width = 60
; wipe_tower_x = 180
; wipe_tower_y = 140
; wiping_volumes_extruders = 70,70,70,70,70,70,70,70,70,70
; wiping_volumes_matrix = 0,140,140,140,140,140,0,140,140,140,140,140,0,140,140,140,140,140,0,140,140,140,140,140,0
; xy_size_compensation = 0
; z_offset = 0
; prusaslicer_config = end
