vs.1.1
; comment
def c5, 1.0, -0.5, 2, 0.25
mov a0.x, r1.x
mov r0, -c[a0.x + 5].zw // relative
/* block */ expp r1.y, r0.x
lit oD0, r1
m3x2 oT0.xy, v7, c20
frc r2.xy, r1
