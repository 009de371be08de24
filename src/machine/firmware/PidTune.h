// The tuning of one servo axis's position loop.
#pragma once

struct PidTune {
    float kp = 0;
    float ki = 0;
    float kd = 0;
    float integralLimit = 0;
};
