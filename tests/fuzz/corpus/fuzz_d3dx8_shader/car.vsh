vs.1.0
m4x4  oPos, v0, c4
m4x4 r0,v0,c8
m3x3 r1, v3, c8
add r3, -r0, c2
dp3   r3.w, r3, r3
rsq   r3.w, r3.w
mul   r3, r3, r3.w
mad r2,r2,r1,-r3
mov oT1,r2
